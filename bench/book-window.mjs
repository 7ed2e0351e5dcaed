// Drives the real viewer window through WebKitWebDriver and times showing one book (see
// bench/book-window.sh, which makes the books and the display):
//
//   node bench/book-window.mjs <quillmere executable> <book folder> [label]
//
// The app starts with a private configuration whose last folder is the book (not reopened at
// start). The book is then opened twice through the page's own reload flow (the "menu:reload"
// event the Ctrl+R accelerator sends): the first time reads and renders it cold, the second is
// the reload. Each prints one JSON line with the figures, in milliseconds unless named otherwise.

import { execFileSync, spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { freePort, sleep, waitFor } from "../native/tests/e2e/wait.mjs";
import { WebDriver } from "../native/tests/e2e/webdriver.mjs";

const [app, book, label = "book"] = process.argv.slice(2);
if (!app || !book) {
  console.error(
    "usage: node bench/book-window.mjs <quillmere executable> <book folder> [label]",
  );
  process.exit(2);
}
const fileCount = readdirSync(book).filter((name) =>
  name.endsWith(".md"),
).length;

const work = mkdtempSync(join(tmpdir(), "quillmere-bench-"));
const printed = join(work, "book.pdf");
const configHome = join(work, "config");
mkdirSync(join(configHome, "com.bramblecote.quillmere"), { recursive: true });
writeFileSync(
  join(configHome, "com.bramblecote.quillmere", "settings.json"),
  JSON.stringify({
    lastFolder: resolve(book),
    hasOpenedFolder: true,
    restoreLastFolder: false,
  }),
);

// Process ids below `pid` whose command is WebKit's web process.
function webProcesses(pid) {
  const found = [];
  const walk = (parent) => {
    let children = [];
    try {
      children = readFileSync(
        `/proc/${parent}/task/${parent}/children`,
        "utf8",
      ).split(/\s+/);
    } catch {
      return;
    }
    for (const child of children.filter(Boolean)) {
      try {
        if (
          readFileSync(`/proc/${child}/comm`, "utf8").startsWith(
            "WebKitWebProc",
          )
        ) {
          found.push(child);
        }
      } catch {
        continue;
      }
      walk(child);
    }
  };
  walk(pid);
  return found;
}

// A figure in kB from /proc/<pid>/<file>, summed over the processes, in MiB (a process that has
// gone counts nothing).
function procMiB(pids, file, pattern) {
  let kib = 0;
  for (const pid of pids) {
    try {
      kib += Number(
        pattern.exec(readFileSync(`/proc/${pid}/${file}`, "utf8"))?.[1] ?? 0,
      );
    } catch {
      continue;
    }
  }
  return kib / 1024;
}

// The number of pages of a PDF file (pdfinfo, where installed).
function pdfPages(file) {
  try {
    const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
    return Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
  } catch {
    return undefined;
  }
}

const pssMiB = (pids) => procMiB(pids, "smaps_rollup", /^Pss:\s+(\d+)/m);

// The web processes' peak resident memory so far (the kernel's high-water mark, which counts
// shared pages whole, so it is at least the peak PSS). Read from /proc/<pid>/status, which costs
// nothing: summing PSS walks every page of the process and holds its memory map meanwhile, so
// done often while a book loads it would slow the very load it measures.
const peakRssMiB = (pids) => procMiB(pids, "status", /^VmHWM:\s+(\d+)/m);

// Installed once in the page: times the flow from its start (the reload event) and its
// md_read_folder request and reply, watches the progress line and the main thread (a 10 ms
// timer's longest gap until the book is painted, and in the two seconds after), notes when
// the book is in the article, laid out and painted, and when each click was made (its time
// stamp) and reached the page.
const INSTRUMENT = `
  const bench = (window.__bench = { runs: [], clicks: [] });
  addEventListener("mousedown", (event) => {
    bench.clicks.push([event.timeStamp, performance.now()]);
  }, true);
  const handler = window.webkit.messageHandlers.qm;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (message) => {
    const reply = post(message);
    if (message.name !== "md_read_folder") return reply;
    const run = { opened: bench.opened, request: performance.now(), progress: [], stall: 0, expected: bench.expected };
    bench.current = run;
    bench.runs.push(run);
    return reply.then((value) => {
      // A long reply comes in parts: it is in once its last part is.
      if (typeof value?.parts === "number") run.parted = value;
      else run.reply = performance.now();
      return value;
    });
  };
  const parts = window.webkit.messageHandlers.qmpart;
  const take = parts?.postMessage.bind(parts);
  if (parts) parts.postMessage = (request) =>
    take(request).then((part) => {
      const run = bench.current;
      const parted = run?.parted;
      if (parted?.parts === request.parts && request.index === parted.count - 1) {
        run.reply = performance.now();
      }
      return part;
    });
  let last = performance.now();
  bench.gap = 0;
  setInterval(() => {
    const now = performance.now();
    const run = bench.current;
    bench.gap = Math.max(bench.gap, now - last - 10);
    if (run && !run.painted) run.stall = Math.max(run.stall, now - last - 10);
    else if (run && now - run.painted < 2000) run.afterShown = Math.max(run.afterShown ?? 0, now - last - 10);
    last = now;
  }, 10);
  new MutationObserver(() => {
    const run = bench.current;
    const line = document.querySelector(".qm-progress");
    if (run && line) run.progress.push([performance.now(), line.textContent]);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  const watch = () => {
    const run = bench.current;
    if (run && run.reply !== undefined && run.shown === undefined) {
      const loading = document.querySelector(".qm-progress") !== null;
      const sections = document.querySelectorAll(".qm-book-inner > .qm-file").length;
      if (!loading && sections === run.expected) {
        run.inserted = performance.now();
        // Layout is due in this frame: forcing it here times it alone.
        void document.querySelector(".qm-book").scrollHeight;
        run.shown = performance.now();
        setTimeout(() => { run.painted = performance.now(); }, 0);
      }
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
`;

const OPEN = `
  window.__bench.current = undefined;
  window.__bench.expected = arguments[0];
  performance.clearMeasures();
  window.__bench.opened = performance.now();
  window.__qmDispatch("menu:reload", "null");
  return true;`;

// The page's own stage measures (when the page has them) of the last run.
const RESULT = `
  const run = window.__bench.runs[window.__bench.runs.length - 1];
  if (!run || run.painted === undefined) return null;
  const stages = {};
  for (const entry of performance.getEntriesByType("measure")) {
    if (entry.name.startsWith("qm-")) stages[entry.name.slice(3)] = (stages[entry.name.slice(3)] ?? 0) + entry.duration;
  }
  // Only the line's steps after the reply count: before it the line may still show the last book's.
  const steps = run.progress.filter(([time]) => time >= run.reply);
  let gap = 0;
  let previous = run.reply;
  for (const [time] of steps) {
    gap = Math.max(gap, time - previous);
    previous = time;
  }
  return {
    total: run.shown - run.opened,
    beforeRead: run.request - run.opened,
    reply: run.reply - run.request,
    afterReply: run.inserted - run.reply,
    layout: run.shown - run.inserted,
    paint: run.painted - run.shown,
    stall: run.stall,
    progressGap: gap,
    progressUpdates: steps.length,
    stages,
  };`;

// Reads the book the way a reader does, at five places: a jump there (files there are put into the
// page first), then 120 px a frame for 30 frames. For each jump: the time to the second frame
// after it, and until the diagrams then in the page are drawn. While scrolling, the page's own
// scroll-spy timings (recorded while window.__qmSpyTimes is a list). Over the whole reading, the
// longest main-thread stall and the page's own measures of putting files into the page and of
// drawing diagrams. Then, once the reader has rested and far files have left the page, a font
// change: body text 16 -> 19 px and back, each timed to the end of the layout it causes.
const READ = `
  const done = arguments[0];
  const bench = window.__bench;
  const box = document.querySelector(".qm-book");
  const frame = () => new Promise((next) => requestAnimationFrame(() => next()));
  const pending = () => document.querySelector("pre.mermaid:not([data-qm-rendered])") !== null;
  (async () => {
    const jumps = [];
    const diagrams = [];
    const spy = [];
    bench.gap = 0;
    for (const place of [0.1, 0.3, 0.5, 0.7, 0.9]) {
      const started = performance.now();
      if (place === 0.1) performance.clearMeasures();
      box.scrollTop = (box.scrollHeight - box.clientHeight) * place;
      await frame();
      await frame();
      jumps.push(performance.now() - started);
      for (let i = 0; i < 5; i += 1) await frame();
      while (pending() && performance.now() - started < 30000) await frame();
      diagrams.push(performance.now() - started);
      window.__qmSpyTimes = [];
      for (let i = 0; i < 30; i += 1) {
        box.scrollTop += 120;
        await frame();
      }
      spy.push(...window.__qmSpyTimes);
    }
    delete window.__qmSpyTimes;
    const readingStall = bench.gap;
    const costs = (name) =>
      performance.getEntriesByName(name).map((entry) => entry.duration).filter((ms) => ms >= 0);
    const fills = costs("qm-fill");
    const drawings = costs("qm-diagram");
    await new Promise((rest) => setTimeout(rest, 2500));
    const root = document.documentElement.style;
    // What a font change re-lays out: the files still in the page after the rest.
    const fontElements = box.querySelectorAll("*").length;
    const font = [];
    for (const size of ["19px", "16px"]) {
      const started = performance.now();
      root.setProperty("--qm-body-size", size);
      void box.scrollHeight;
      box.querySelector(".qm-file:not([data-qm-empty])")?.getBoundingClientRect();
      font.push(performance.now() - started);
      await frame();
    }
    done({ frames: jumps, diagrams, spy, readingStall, font, fontElements, fills, drawings });
  })();`;

// Find over the whole book, with real keys: Ctrl+F and a word typed at once at a quick typist's
// pace (the files' texts are made meanwhile), a second word once the first is counted, then Enter
// to the next match. For each: the time from the last key (as the page got it) to the count
// shown, and the longest main-thread stall from the first key (Ctrl+F) until then, and until a
// second after it (the view goes to the match once the count is shown).
const FIND_WATCH = `
  const find = (window.__bench.find = { keys: [], shown: [], last: "" });
  document.addEventListener("keydown", () => find.keys.push(performance.now()), true);
  new MutationObserver(() => {
    const text = document.querySelector(".qm-find-count")?.textContent ?? "";
    if (text !== "" && text !== find.last) find.shown.push([performance.now(), text]);
    find.last = text;
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;

const FIND_RESET = `
  const find = window.__bench.find;
  find.keys = [];
  find.shown = [];
  window.__bench.gap = 0;`;

// The count shown after the last key, with the time from that key and the longest stall.
const FIND_RESULT = `
  const find = window.__bench.find;
  const last = find.keys.at(-1);
  const shown = find.shown.find(([time]) => time > last);
  return shown ? { count: shown[1], afterLastKey: shown[0] - last, stall: window.__bench.gap } : null;`;

async function findTiming(driver, windowId) {
  // Keys go to the active window through the display server, as a reader's do.
  execFileSync("xdotool", ["windowactivate", "--sync", windowId]);
  const keys = (...args) =>
    execFileSync("xdotool", ["key", "--clearmodifiers", ...args]);
  const type = (text) =>
    execFileSync("xdotool", ["type", "--delay", "90", text]);
  await driver.script(FIND_WATCH);
  const opened = () =>
    waitFor("the find bar", () =>
      driver.script(
        `return document.activeElement?.classList.contains("qm-find-input");`,
      ),
    );
  const runs = {};
  for (const [name, act] of [
    // The word is typed as soon as the bar has the keyboard: its stalls count from Ctrl+F on.
    [
      "first word",
      async () => (keys("ctrl+f"), await opened(), type("request")),
    ],
    ["second word", () => (keys("ctrl+a"), type("folder"))],
    ["next match", () => keys("Return")],
  ]) {
    await driver.script(FIND_RESET);
    await act();
    runs[name] = await waitFor(
      `the count (${name})`,
      () => driver.script(FIND_RESULT),
      60000,
    );
    // The view goes to the match after the count is shown (filling its file, say), and settles.
    await sleep(1000);
    runs[name].stallWithMove = await driver.script(
      "return window.__bench.gap;",
    );
  }
  keys("Escape");
  return runs;
}

// Prints the book the way Ctrl+P does (its "menu:print" event) once the reader has rested: the
// time to the page's print call, the longest main-thread stall until then (a 10 ms timer's
// longest gap, the task that makes the call included) and the progress line's texts meanwhile.
// The call goes on to the window's print to a file (QUILLMERE_PRINT_TO), timed by the caller.
const PRINT = `
  const done = arguments[0];
  const book = document.querySelector(".qm-book");
  const progress = [];
  const seen = new MutationObserver(() => {
    const line = document.querySelector(".qm-progress");
    if (line && line.textContent !== progress.at(-1)) progress.push(line.textContent);
  });
  seen.observe(document.body, { subtree: true, childList: true, characterData: true });
  let last = performance.now();
  let stall = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    stall = Math.max(stall, now - last - 10);
    last = now;
  }, 10);
  const print = window.print;
  const started = performance.now();
  window.print = () => {
    const called = performance.now();
    stall = Math.max(stall, called - last - 10);
    clearInterval(timer);
    seen.disconnect();
    window.print = print;
    const elements = book.querySelectorAll("*").length;
    // Where the time went: the page's own stage measures made while preparing.
    const stages = {};
    for (const entry of performance.getEntriesByType("measure")) {
      if (entry.startTime < started || !entry.name.startsWith("qm-")) continue;
      const stage = entry.name.slice(3);
      stages[stage] = Math.round((stages[stage] ?? 0) + entry.duration);
    }
    print();
    done({ toPrint: called - started, stall, progress, elements, stages });
  };
  window.__qmDispatch("menu:print", "null");`;

const WINDOW_TITLE = "Quillmere — MD Viewer";
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];

// Clicks the way a quick reader does while a book loads: real clicks from the display server,
// five a second, on the sidebar's title (which does nothing with them), alternating between two
// points so that none counts as a double click. Faster clicking measures the window's input queue
// instead: it hands the page one mouse event at a time, each once the page has taken the last.
// An event's time stamp comes from the display server's clock, which the page sees off by a fixed
// amount that differs between machines; clicks on the idle page measure that amount, and the
// figures are corrected by it. The clicks that count are those made while the book loads, wherever they
// reached the page: held up, some arrive after it is shown.
class Clicker {
  static async start(driver) {
    const id = execFileSync("xdotool", ["search", "--name", WINDOW_TITLE], {
      encoding: "utf8",
    })
      .trim()
      .split("\n")[0];
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
    const geometry = execFileSync("xdotool", ["getwindowgeometry", id], {
      encoding: "utf8",
    });
    const windowHeight = Number(/Geometry: \d+x(\d+)/.exec(geometry)?.[1]);
    const [left, top, width, height, pageHeight] = await driver.script(`
      const box = document.querySelector(".qm-sidebar-title-text").getBoundingClientRect();
      return [box.left, box.top, box.width, box.height, innerHeight];`);
    // The page fills the window below the menu bar.
    const y = Math.round(windowHeight - pageHeight + top + height / 2);
    const points = [
      Math.round(left + 4),
      Math.round(left + Math.min(width - 4, 60)),
    ];
    const clicker = new Clicker(id, points, y);
    execFileSync("xdotool", clicker.chain(8, 0.15));
    await sleep(300);
    const idle = await driver.script(
      "return window.__bench.clicks.splice(0).map(([made, seen]) => seen - made);",
    );
    clicker.offset = idle.length > 0 ? median(idle) : 0;
    return clicker;
  }

  constructor(id, points, y) {
    this.id = id;
    this.points = points;
    this.y = y;
    this.offset = 0;
  }

  // xdotool's own click command waits 100 ms after each click; a press and a release do not.
  chain(count, pause) {
    const steps = [];
    for (let i = 0; i < count; i += 1) {
      const x = String(this.points[i % 2]);
      steps.push("mousemove", "--window", this.id, x, String(this.y));
      steps.push("mousedown", "1", "mouseup", "1", "sleep", String(pause));
    }
    return steps;
  }

  // The time each click took to reach the page, for the clicks made between `from` and `to`.
  async latencies(driver, from, to) {
    const clicks = await driver.script(
      "return window.__bench.clicks.splice(0);",
    );
    return clicks
      .filter(
        ([made]) => made + this.offset >= from && made + this.offset <= to,
      )
      .map(([made, seen]) => seen - made - this.offset);
  }

  // Clicks until stopped (at most a minute).
  begin() {
    this.process = spawn("xdotool", this.chain(300, 0.2), {
      stdio: "ignore",
    });
  }

  stop() {
    this.process?.kill();
    this.process = undefined;
  }
}

async function main() {
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: {
      ...process.env,
      QUILLMERE_AUTOMATION: "1",
      QUILLMERE_PRINT_TO: printed,
      XDG_CONFIG_HOME: configHome,
      NO_AT_BRIDGE: "1",
    },
    stdio: "ignore",
  });
  try {
    const driver = new WebDriver(port);
    await driver.newSession({
      browserName: "Quillmere",
      "webkitgtk:browserOptions": { binary: resolve(app), args: [] },
    });
    await driver.call("POST", `/session/${driver.session}/timeouts`, {
      script: 600000,
    });
    await waitFor("the page", () =>
      driver.script(`return document.readyState === "complete" &&
        document.getElementById("root")?.childNodes.length > 0;`),
    );
    // A reader takes a moment to ask for a folder, and the page warms its fonts meanwhile; a folder
    // reopened at start-up has them warmed only while it is read.
    await sleep(1000);
    const web = webProcesses(driverProcess.pid);
    await driver.script(INSTRUMENT);
    const clicker = await Clicker.start(driver);
    for (const kind of ["open", "reload"]) {
      await driver.script("window.__bench.clicks = [];");
      clicker.begin();
      await driver.script(OPEN, fileCount);
      const result = await waitFor(
        `the book (${kind})`,
        () => driver.script(RESULT),
        600000,
      );
      clicker.stop();
      // Diagrams are drawn once their files are in the page (near the view), one after another.
      const drawn = await waitFor(
        "the diagrams",
        () =>
          driver.script(`const bench = window.__bench;
            if (bench.drawStart === undefined) { bench.drawStart = performance.now(); bench.gap = 0; }
            if (document.querySelector("pre.mermaid:not([data-qm-rendered])")) return null;
            const figures = { diagramsMs: performance.now() - bench.drawStart, diagramStall: bench.gap };
            bench.drawStart = undefined;
            return figures;`),
        600000,
      );
      Object.assign(result, drawn);
      await sleep(1500);
      result.afterShown = await driver.script(
        "return window.__bench.runs[window.__bench.runs.length - 1].afterShown ?? 0;",
      );
      const [opened, painted] = await driver.script(
        "const run = window.__bench.runs.at(-1); return [run.opened, run.painted];",
      );
      result.clicks = await clicker.latencies(driver, opened, painted);
      result.pssMiB = pssMiB(web);
      result.peakRssMiB = peakRssMiB(web);
      if (kind === "reload") {
        // PRINT_SOON=1 prints as soon as the book is shown, without reading, finding or resting:
        // the reader who opens a folder only to print it.
        const soon = process.env.PRINT_SOON === "1";
        if (!soon) {
          result.scroll = await driver.asyncScript(READ);
          result.find = await findTiming(driver, clicker.id);
        }
        // The reader rests until the page has sanitised the book ahead (at most a minute), as
        // before printing a book one has been reading.
        const resting = Date.now();
        if (!soon) {
          await waitFor(
            "the book to be sanitised ahead",
            () =>
              driver.script(
                `return performance.getEntriesByName("qm-sanitised").length > 0;`,
              ),
            60000,
          ).catch(() => {});
        }
        const rested = Date.now() - resting;
        result.print = await driver.asyncScript(PRINT);
        result.print.rested = rested;
        // The window lays the book out for paper and writes it after the call.
        const called = Date.now();
        await waitFor("the printed book", () => existsSync(printed), 600000);
        result.print.written = Date.now() - called;
        result.print.pages = pdfPages(printed);
      }
      console.log(JSON.stringify({ label, kind, files: fileCount, ...result }));
    }
    await driver.call("DELETE", `/session/${driver.session}`).catch(() => {});
  } finally {
    driverProcess.kill();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
