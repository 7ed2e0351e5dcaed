// The viewer as a desktop program, driven through the display server as a user would: the
// command line (a file to land on, --help, --version, a wrong option), one window per user (a
// second start hands its path over), a real drag from another program, zoom by keys and by
// Ctrl+wheel, the context menu's own entries, recent folders, the font dialog's Escape, F11,
// following edits to the shown files where the reader is, and the window's place over a restart.
//
//   node desktop.e2e.mjs <path to the quillmere executable> [<path to qm_drag_source>]

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import assert from "node:assert/strict";
import {
  runWindowTest,
  scratch,
  sleep,
  startViewer,
  waitFor,
  writeBook,
} from "./viewer.mjs";

const app = process.argv[2];
// The page's package states the project's version too, and a build test keeps the two equal.
const { version: projectVersion } = JSON.parse(
  readFileSync(new URL("../../../web/package.json", import.meta.url), "utf8"),
);
const dragSource =
  process.argv[3] ?? join(dirname(dirname(app)), "platform/gtk/qm_drag_source");
const work = scratch();
const paragraphs = (name) =>
  Array.from(
    { length: 40 },
    (_, k) => `Paragraph ${k + 1} of ${name}. Lorem ipsum dolor sit.\n`,
  ).join("\n");
const book = writeBook(work.dir, "book", {
  "one.md": `# One\n\n[outside](https://example.com/page) and [inside](two.md#two)\n\n${paragraphs("one")}`,
  "two.md": `# Two\n\n${paragraphs("two")}`,
  "three.md": `# Three\n\n## Deep place\n\n${paragraphs("three")}`,
});
const other = writeBook(work.dir, "other", {
  "o.md": "# Other book\n\nHello.\n",
});
const dropped = writeBook(work.dir, "dropped", {
  "d.md": "# Dropped book\n\nHello.\n",
});
const gone = join(work.dir, "gone");

const xdotool = (...args) =>
  execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const clipboard = () => {
  try {
    return execFileSync("xclip", ["-o", "-selection", "clipboard"], {
      encoding: "utf8",
    });
  } catch {
    return ""; // nothing copied yet
  }
};
// The settings file as it stands; while the viewer is rewriting it, nothing yet.
const settingsOf = (viewer) => {
  try {
    return JSON.parse(readFileSync(viewer.settingsFile, "utf8"));
  } catch {
    return {};
  }
};

let viewer = null;
let restarted = null;
const helpers = [];

const shownFolder = (v) =>
  v.script(`return document.querySelector(".qm-header-folder")?.title ?? "";`);
const bookReady = (v, folder) =>
  waitFor(
    `the book of ${folder}`,
    async () =>
      (await shownFolder(v)) === folder &&
      (await v.script(`return !document.querySelector(".qm-progress") &&
      document.querySelectorAll(".qm-file").length > 0;`)),
  );
// Where an element stands below the top of the book's view.
const topOf = (v, id) =>
  v.script(
    `const element = document.getElementById(arguments[0]);
    return element ? element.getBoundingClientRect().top -
      document.querySelector(".qm-book").getBoundingClientRect().top : null;`,
    id,
  );

async function main() {
  // The command line: answers without a window, and refuses what it does not know.
  const help = spawnSync(app, ["--help"], { encoding: "utf8", timeout: 20000 });
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: quillmere \[OPTION\] \[PATH\]/);
  const version = spawnSync(app, ["--version"], {
    encoding: "utf8",
    timeout: 20000,
  });
  assert.deepEqual([version.status, version.stdout], [0, `Quillmere ${projectVersion}\n`]);
  const wrong = spawnSync(app, ["--frobnicate"], {
    encoding: "utf8",
    timeout: 20000,
  });
  assert.equal(wrong.status, 2);
  assert.match(wrong.stderr, /unknown option: --frobnicate\nUsage:/);
  console.log(
    "--help and --version print and exit 0, a wrong option exits 2 with the usage",
  );

  // A file on the command line opens its folder and lands on the file, not the last folder.
  viewer = await startViewer(app, {
    args: [join(book, "three.md")],
    settings: {
      lastFolder: other,
      hasOpenedFolder: true,
      recentFolders: [gone, other],
    },
  });
  await bookReady(viewer, book);
  const landed = await waitFor("the view to land on three.md", async () => {
    const top = await topOf(viewer, "three--__file__");
    return top !== null && Math.abs(top) < 120 ? top : null;
  });
  console.log(
    `"quillmere book/three.md" opened the book on three.md (${Math.round(landed)} px)`,
  );

  // One window per user: a second start hands its path over, comes to the front and ends.
  const env = { ...process.env, XDG_CONFIG_HOME: viewer.configHome };
  const second = spawnSync(app, [other], {
    env,
    encoding: "utf8",
    timeout: 20000,
  });
  assert.equal(second.status, 0, second.stderr);
  await bookReady(viewer, other);
  assert.equal(
    second.stderr.includes("did not unregister"),
    false,
    second.stderr,
  );
  const missing = spawnSync(app, [gone], {
    env,
    encoding: "utf8",
    timeout: 20000,
  });
  assert.equal(missing.status, 0);
  const banner = await waitFor("the error banner", () =>
    viewer.script(
      `return document.querySelector(".qm-banner-error")?.textContent.trim();`,
    ),
  );
  assert.equal(await shownFolder(viewer), other);
  // Without a path it only brings the one window to the front.
  const bare = spawnSync(app, [], { env, encoding: "utf8", timeout: 20000 });
  assert.equal(bare.status, 0, bare.stderr);
  assert.equal(
    xdotool("search", "--name", "^Quillmere — MD Viewer$").split("\n").length,
    1,
  );
  assert.equal(await shownFolder(viewer), other);
  console.log(
    `a second start opened its folder in the running window; a missing path: "${banner}"`,
  );

  // A real drag of a folder from another program's window.
  const source = spawn(dragSource, [pathToFileURL(dropped).href], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  helpers.push(source);
  await new Promise((resolve) => source.stdout.once("data", resolve));
  const sourceId = await waitFor("the drag source", () => {
    try {
      return xdotool("search", "--name", "^qm-drag-source$").split("\n")[0];
    } catch {
      return "";
    }
  });
  xdotool("windowmove", "--sync", sourceId, "1380", "40");
  xdotool("windowmove", "--sync", viewer.windowId, "40", "40");
  await sleep(300);
  xdotool("windowactivate", "--sync", sourceId);
  xdotool("mousemove", "--window", sourceId, "--sync", "60", "50");
  xdotool("mousedown", "1");
  for (const [x, y] of [
    [1300, 80],
    [1100, 200],
    [900, 350],
    [700, 420],
    [690, 430],
  ]) {
    xdotool("mousemove", "--sync", String(x), String(y));
    await sleep(120);
  }
  xdotool("mouseup", "1");
  await bookReady(viewer, dropped);
  source.kill();
  console.log(
    "a folder dragged from another program's window opened as the book",
  );

  // Zoom: keys through the menu's shortcuts, and Ctrl+wheel over the page.
  const width = () => viewer.script("return window.innerWidth;");
  const actual = await width();
  const zoomIs = (level) =>
    waitFor(`zoom ${level}`, async () => {
      const ratio = actual / (await width());
      return (
        Math.abs(ratio - level) < 0.02 && settingsOf(viewer).zoom === level
      );
    });
  await viewer.key("ctrl+plus");
  await zoomIs(1.1);
  await viewer.key("ctrl+equal");
  await zoomIs(1.2);
  await viewer.key("ctrl+minus");
  await zoomIs(1.1);
  await viewer.key("ctrl+0");
  await zoomIs(1);
  xdotool("mousemove", "--window", viewer.windowId, "--sync", "700", "400");
  xdotool("keydown", "ctrl");
  xdotool("click", "4");
  xdotool("keyup", "ctrl");
  await zoomIs(1.1);
  await viewer.key("ctrl+0");
  await zoomIs(1);
  console.log(
    "Ctrl+plus, Ctrl+=, Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom in steps of 10 %, kept in the settings",
  );

  // The context menu: an outside link offers opening and its address; a link inside the book
  // only its address as the book wrote it.
  spawnSync(app, [book], { env, timeout: 20000 });
  await bookReady(viewer, book);
  // Right-clicks, walks down the menu with the keys and chooses; waits for the address.
  const copyFromMenu = async (selector, downs, expected) => {
    await viewer.click(selector, { button: 3 });
    await sleep(400);
    await viewer.key(...Array(downs).fill("Down"), "Return");
    await waitFor(
      `"${expected}" on the clipboard`,
      () => clipboard() === expected,
      10000,
    );
  };
  await copyFromMenu('a[href^="https:"]', 2, "https://example.com/page");
  await copyFromMenu('a[href="two.md#two"]', 1, "two.md#two");
  console.log(
    "the context menu copied an outside link's address and a book link's own address",
  );

  // Recent folders above "フォルダを開く…"; a folder that is gone is greyed and forgotten.
  await viewer.click(".qm-dd-trigger");
  const recent = await waitFor("the recent folders", () =>
    viewer.script(`const items = [...document.querySelectorAll(".qm-recent-item")];
      return items.length && items.every((item) => item.title)
        ? items.map((item) => [item.textContent.trim(), item.classList.contains("qm-recent-missing")])
        : null;`),
  );
  assert.deepEqual(recent.slice(0, 3), [
    ["book", false],
    ["dropped", false],
    ["other", false],
  ]);
  assert.deepEqual(recent.at(-1), ["gone", true]);
  await viewer.click(".qm-recent-missing");
  await waitFor(
    "the gone folder to be forgotten",
    () => !(settingsOf(viewer).recentFolders ?? [gone]).includes(gone),
  );

  // Escape closes the font dialog (saving), then the menu under it.
  await viewer.script(`[...document.querySelectorAll(".qm-menu-item")]
    .find((item) => item.textContent.includes("フォント設定"))
    .setAttribute("data-e2e-font", "");`);
  await viewer.click("[data-e2e-font]");
  await waitFor("the font dialog", () =>
    viewer.script(`return !!document.querySelector(".qm-modal");`),
  );
  await viewer.key("Escape");
  await waitFor("the font dialog to close", () =>
    viewer.script(
      `return !document.querySelector(".qm-modal") && !!document.querySelector(".qm-dd-menu");`,
    ),
  );
  await viewer.key("Escape");
  await waitFor("the menu to close", () =>
    viewer.script(`return !document.querySelector(".qm-dd-menu");`),
  );
  console.log(
    "recent folders listed, a gone one forgotten; Escape closed the font dialog, then the menu",
  );

  // F11 toggles full screen.
  const fullScreen = () =>
    xdotool("getwindowgeometry", viewer.windowId).includes("1600x1000");
  await viewer.key("F11");
  await waitFor("full screen", fullScreen);
  await viewer.key("F11");
  await waitFor("full screen to end", () => !fullScreen());
  console.log("F11 entered and left full screen");

  // Following the files: an edit above the reader's place shows at once, the place kept.
  await viewer.script(
    `document.getElementById("three--deep-place").scrollIntoView();`,
  );
  await sleep(500);
  const before = await topOf(viewer, "three--deep-place");
  const edited = Date.now();
  appendFileSync(join(book, "one.md"), "\n## Added on disk\n\nNew text.\n");
  await waitFor("the edit to show", () =>
    viewer.script(`return !!document.getElementById("one--added-on-disk") ||
      document.querySelector(".qm-nav")?.textContent.includes("Added on disk");`),
  );
  const shownAfter = Date.now() - edited;
  await sleep(300);
  const after = await topOf(viewer, "three--deep-place");
  assert.ok(
    Math.abs(after - before) < 40,
    `the place moved from ${before} to ${after}`,
  );
  // An editor's save through a temporary file: a write and a rename count once.
  writeFileSync(
    join(book, ".two.md.swp"),
    `# Two\n\n## Saved through a rename\n\n${paragraphs("two")}`,
  );
  execFileSync("mv", [join(book, ".two.md.swp"), join(book, "two.md")]);
  await waitFor("the renamed save to show", () =>
    viewer.script(`return document.querySelector(".qm-nav")?.textContent.includes("Saved through a rename") ||
      !!document.getElementById("two--saved-through-a-rename");`),
  );
  console.log(
    `an edit on disk showed ${shownAfter} ms later where the reader was; a save through a rename too`,
  );

  // The window's place is kept over a restart.
  xdotool("windowsize", "--sync", viewer.windowId, "1000", "700");
  xdotool("windowmove", "--sync", viewer.windowId, "200", "120");
  await sleep(500);
  const placed = xdotool("getwindowgeometry", viewer.windowId);
  assert.equal(await viewer.quit(), "0");
  const kept = settingsOf(viewer).window;
  assert.deepEqual(
    [kept.width, kept.height, kept.maximized],
    [1000, 700, false],
  );
  restarted = await startViewer(app, { config: viewer.configHome });
  await sleep(500);
  const again = xdotool("getwindowgeometry", restarted.windowId);
  assert.equal(again.match(/Geometry: .*/)[0], placed.match(/Geometry: .*/)[0]);
  assert.equal(
    again.match(/Position: \S+/)[0],
    placed.match(/Position: \S+/)[0],
  );
  console.log(
    `the window came back where it was (${again.match(/Position: \S+/)[0]}, ${again.match(/Geometry: .*/)[0]})`,
  );
}

await runWindowTest("desktop", main, () => {
  for (const helper of helpers) helper.kill();
  viewer?.stop();
  restarted?.stop();
  work.remove();
});
