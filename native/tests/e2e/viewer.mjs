// Starts the real viewer under WebKitWebDriver in a running X display (the test command wraps
// ctest in xvfb-run and dbus-run-session) and drives it as a reader would: real keys and clicks
// go through the display server with xdotool, scripts only look.
//
//   const viewer = await startViewer(app, { reopen: folder });
//   await viewer.bookShown(3);
//   await viewer.key("Page_Down");
//   await viewer.click(".qm-nav-filebtn");
//   await viewer.stop();

import { execFileSync, spawn } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { freePort, sleep, waitFor } from "./wait.mjs";
import { WebDriver } from "./webdriver.mjs";

export const WINDOW_TITLE = "Quillmere — MD Viewer";
const SETTINGS_DIR = "com.bramblecote.quillmere";

/** A scratch folder for one test; `remove()` deletes it. */
export function scratch(prefix = "quillmere-e2e-") {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/** Writes `files` ({ name: text }) into a new folder `name` under `parent`; returns its path. */
export function writeBook(parent, name, files) {
  const folder = join(parent, name);
  mkdirSync(folder, { recursive: true });
  for (const [file, text] of Object.entries(files))
    writeFileSync(join(folder, file), text);
  return folder;
}

const xdotool = (...args) =>
  execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/** Settings under which the viewer reopens `folder` at start, as it does for a returning reader. */
const reopening = (folder) => ({
  lastFolder: folder,
  hasOpenedFolder: true,
  restoreLastFolder: true,
});

/**
 * A page check: the book holds `arguments[0]` files, each with its section and its sidebar
 * entry, and shows no progress line.
 */
const BOOK_SHOWN = `const [files] = arguments;
  return document.querySelectorAll(".qm-book-inner > .qm-file").length === files
    && document.querySelectorAll(".qm-nav-filebtn").length === files
    && !document.querySelector(".qm-progress");`;

/**
 * A page script that starts timing the window's frames and watches for the book to show the
 * file `arguments[0]`: its sidebar entry, no progress line and its section filled. Keeps the
 * time from the call to then and the longest gap between frames until three seconds later.
 */
const FRAME_WATCH = `const [name] = arguments;
  const started = performance.now();
  const watch = { shown: null, longest: 0, over: false };
  window.__qmWatch = watch;
  let last = started;
  const shown = () => {
    const button = [...document.querySelectorAll(".qm-nav-filebtn")]
      .find((element) => element.textContent.includes(name));
    return !!button && !document.querySelector(".qm-progress") &&
      !!document.querySelector(".qm-book-inner > .qm-file:not([data-qm-empty])");
  };
  const frame = (now) => {
    watch.longest = Math.max(watch.longest, now - last);
    last = now;
    if (watch.shown === null && shown()) watch.shown = now - started;
    if (watch.shown !== null && now - started > watch.shown + 3000) {
      watch.over = true;
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

/**
 * Starts the viewer (with `args` on its command line) with its own settings folder (`settings` is
 * written as settings.json when given, `reopen` adds what makes the viewer reopen that folder at
 * start; `config` reuses an earlier run's folder, to test a restart). With `browser`, web
 * addresses the viewer opens are recorded instead of opened (`opened()`).
 */
export async function startViewer(app, options = {}) {
  const { reopen, config, browser = false, args = [] } = options;
  const settings = reopen
    ? { ...reopening(reopen), ...options.settings }
    : options.settings;
  assert(app && existsSync(app), "needs the quillmere executable");
  assert(process.env.DISPLAY, "needs an X display (run under xvfb-run)");
  const work = mkdtempSync(join(tmpdir(), "quillmere-window-"));
  const configHome = config ?? join(work, "config");
  const dataHome = join(work, "data");
  const exitFile = join(work, "exit-code");
  const openedFile = join(work, "opened.txt");
  const children = [];
  const start = (command, args, env) => {
    // Each in a process group of its own, so that ending it also ends what it started (the
    // driver starts the app, which would otherwise keep the test's output open).
    const child = spawn(command, args, {
      env: { ...process.env, ...env },
      stdio: ["ignore", "inherit", "inherit"],
      detached: true,
    });
    children.push(child);
    return child;
  };

  mkdirSync(join(configHome, SETTINGS_DIR), { recursive: true });
  if (settings) {
    writeFileSync(
      join(configHome, SETTINGS_DIR, "settings.json"),
      JSON.stringify(settings),
    );
  }
  mkdirSync(join(dataHome, "applications"), { recursive: true });
  if (browser) {
    // A stand-in for the default browser: it records every address it is asked to open.
    const fake = join(work, "fake-browser.sh");
    writeFileSync(fake, `#!/bin/sh\necho "$1" >> "${openedFile}"\n`);
    chmodSync(fake, 0o755);
    writeFileSync(
      join(dataHome, "applications", "qm-fake-browser.desktop"),
      "[Desktop Entry]\nType=Application\nName=Fake Browser\n" +
        `Exec=${fake} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
    );
    writeFileSync(
      join(configHome, "mimeapps.list"),
      "[Default Applications]\nx-scheme-handler/http=qm-fake-browser.desktop\n" +
        "x-scheme-handler/https=qm-fake-browser.desktop\n",
    );
  }

  // The driver starts the app as its browser; a wrapper records the app's exit code, which the
  // driver itself never reports.
  const wrapper = join(work, "run-app.sh");
  // `args` are the viewer's command line, each quoted for the shell.
  const quoted = args
    .map((arg) => ` '${String(arg).replaceAll("'", "'\\''")}'`)
    .join("");
  writeFileSync(
    wrapper,
    `#!/bin/sh\n"${app}"${quoted}\necho $? > "${exitFile}"\n`,
  );
  chmodSync(wrapper, 0o755);

  const windowManager = start("openbox", [], {});
  await sleep(300);
  const port = await freePort();
  start("WebKitWebDriver", [`--port=${port}`], {
    QUILLMERE_AUTOMATION: "1",
    XDG_CONFIG_HOME: configHome,
    XDG_DATA_HOME: dataHome,
    ...(options.env ?? {}),
  });
  const driver = new WebDriver(port);
  await driver.newSession({
    browserName: "Quillmere",
    "webkitgtk:browserOptions": { binary: wrapper, args: [] },
  });
  await waitFor("the page's script", () =>
    driver.script(`const root = document.getElementById("root");
      return document.readyState === "complete" && !!root && root.childNodes.length > 0;`),
  );
  const windowId = await waitFor("the window", () => {
    try {
      return xdotool("search", "--name", WINDOW_TITLE).split("\n")[0];
    } catch {
      return "";
    }
  });
  xdotool("windowactivate", "--sync", windowId);

  // Where the page's viewport starts on the screen (the menu bar sits above it): the pointer is
  // moved to a point of the window and the page reports where it saw it.
  let origin = null;
  async function viewportOrigin() {
    if (origin) return origin;
    await driver.script(`window.__qmPointer = null;
      addEventListener("mousemove", (event) => {
        window.__qmPointer = [event.clientX, event.clientY];
      }, { capture: true, once: true });`);
    xdotool("mousemove", "--window", windowId, "--sync", "200", "300");
    const seen = await waitFor("the page to see the pointer", () =>
      driver.script("return window.__qmPointer;"),
    );
    const screen = Object.fromEntries(
      xdotool("getmouselocation", "--shell")
        .split("\n")
        .map((line) => line.split("=")),
    );
    origin = { x: Number(screen.X) - seen[0], y: Number(screen.Y) - seen[1] };
    return origin;
  }

  const viewer = {
    driver,
    work,
    configHome,
    windowId,
    settingsFile: join(configHome, SETTINGS_DIR, "settings.json"),

    /** Runs `source` in the page and returns its value. */
    script: (source, ...args) => driver.script(source, ...args),

    /** Waits until the book shows `files` files and no progress line. */
    bookShown: (files, timeout = 60_000) =>
      waitFor(
        `the book of ${files} files`,
        () => driver.script(BOOK_SHOWN, files),
        timeout,
      ),

    /**
     * Starts timing the window's frames until the book shows the file `name` (see FRAME_WATCH);
     * `result()` waits for the watch to end and gives the time to show (`shown`) and the longest
     * gap between two frames (`longest`), in milliseconds.
     */
    async watchFrames(name) {
      await driver.script(FRAME_WATCH, name);
      return {
        result: (what, timeout = 60_000) =>
          waitFor(
            what,
            () =>
              driver.script(
                "return window.__qmWatch.over && window.__qmWatch;",
              ),
            timeout,
          ),
      };
    },

    /** Presses keys through the display server, as xdotool names them ("ctrl+f", "End"). */
    async key(...keys) {
      xdotool("windowactivate", "--sync", windowId);
      xdotool("key", "--clearmodifiers", "--delay", "30", ...keys);
      await sleep(60);
    },

    /** Types text through the display server. */
    async type(text) {
      xdotool("windowactivate", "--sync", windowId);
      xdotool("type", "--delay", "20", text);
      await sleep(60);
    },

    /**
     * Clicks the first element that `selector` matches (scrolled into view within its own list
     * first, and once it has stopped moving: lists may still be growing) with the display
     * server's pointer.
     */
    async click(selector, { button = 1 } = {}) {
      const where = () =>
        driver.script(
          `const element = document.querySelector(arguments[0]);
          if (!element) return null;
          element.scrollIntoView({ block: "nearest" });
          const now = element.getBoundingClientRect();
          return { x: now.left + Math.min(now.width / 2, 40), y: now.top + now.height / 2 };`,
          selector,
        );
      let box = null;
      await waitFor(`${selector} to hold still`, async () => {
        const now = await where();
        const still = now && box && now.x === box.x && now.y === box.y;
        box = now;
        return still;
      });
      const origin = await viewportOrigin();
      xdotool("windowactivate", "--sync", windowId);
      xdotool(
        "mousemove",
        "--sync",
        String(Math.round(origin.x + box.x)),
        String(Math.round(origin.y + box.y)),
      );
      xdotool("click", String(button));
      await sleep(60);
    },

    /** The addresses given to the default browser so far (with `browser`). */
    opened: () =>
      existsSync(openedFile)
        ? readFileSync(openedFile, "utf8").trim().split("\n")
        : [],

    /** The app's exit code once it has ended, else null. */
    exitCode: () =>
      existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : null,

    /** Quits the app through its own command and waits for it to end; returns its exit code. */
    async quit() {
      await driver
        .asyncScript(
          `window.webkit.messageHandlers.qm.postMessage({ kind: "command", name: "app_quit", args: {} })
             .catch(() => {});
           arguments[0](true);`,
        )
        .catch(() => {});
      return waitFor("the app to exit", () => viewer.exitCode());
    },

    /** Ends every process this viewer started and removes its scratch folder. */
    stop() {
      windowManager.kill();
      for (const child of children) {
        try {
          process.kill(-child.pid, "SIGTERM");
        } catch {
          // The group has ended already.
        }
      }
      rmSync(work, { recursive: true, force: true });
    },
  };
  return viewer;
}

/**
 * Runs a window test's steps: says it passed, or prints the failure and sets the exit code; the
 * clean-up runs either way.
 */
export async function runWindowTest(name, steps, cleanUp) {
  try {
    await steps();
    console.log(`${name} passed`);
  } catch (error) {
    console.error(error);
    process.exitCode = 1;
  } finally {
    cleanUp();
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export { sleep, waitFor };
