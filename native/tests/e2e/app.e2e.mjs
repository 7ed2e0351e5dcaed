// End-to-end test of the viewer through WebKitWebDriver, in a running X display (the test
// command wraps ctest in xvfb-run and dbus-run-session):
// the app starts, the page's script runs and reopens the last folder, a long book keeps only the
// files near the view in the page yet a link lands on a far file's heading and printing gets every
// file, a command makes the round trip, the Ctrl+R accelerator reaches the page as its menu event,
// and app_quit ends the process with exit code 0.
//
//   node app.e2e.mjs <path to the quillmere executable>

import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";
import {
  scratch,
  sleep,
  startViewer,
  waitFor,
  runWindowTest,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();
// A book of 30 long files; the first links to a heading of the 25th, the 28th holds a diagram.
const bookFolder = join(work.dir, "book");
mkdirSync(bookFolder);
const BOOK_FILES = 30;
const bookTexts = [];
const paragraph =
  "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor " +
  "incididunt ut labore et dolore magna aliqua. 日本語の段落も少し入れておきます。\n\n";
for (let n = 1; n <= BOOK_FILES; n += 1) {
  const name = `part-${String(n).padStart(2, "0")}`;
  let text = `# Part ${n}\n\n`;
  if (n === 1) text += "[far](part-25.md#section-7)\n\n";
  if (n === 28) text += "```mermaid\ngraph TD\n  A --> B\n```\n\n";
  for (let k = 1; k <= 20; k += 1)
    text += `## Section ${k}\n\n${paragraph.repeat(4)}`;
  writeFileSync(join(bookFolder, `${name}.md`), text);
  bookTexts.push({
    content: text,
    name: `${name}.md`,
    path: join(bookFolder, `${name}.md`),
  });
}
// A folder whose reply is longer than the part the window hands over at a time.
const longFolder = join(work.dir, "long");
mkdirSync(longFolder);
const longTexts = [];
for (let n = 1; n <= 4; n += 1) {
  const text = `# 長い章 ${n}\n\n${'本文 "quoted" \\ back\tslash\n'.repeat(6000)}`;
  writeFileSync(join(longFolder, `long-${n}.md`), text);
  longTexts.push({
    content: text,
    name: `long-${n}.md`,
    path: join(longFolder, `long-${n}.md`),
  });
}

// Posts one request to the shell the way the page's bridge does; resolves to {ok, value|error}.
const REQUEST = `
  const [kind, name, args, done] = arguments;
  window.webkit.messageHandlers.qm.postMessage({ kind, name, args }).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: String(error && error.message) }));`;

let viewer = null;

async function main() {
  viewer = await startViewer(app, { browser: true, reopen: bookFolder });
  const { driver, opened } = viewer;
  console.log("session started; page script ran");

  await viewer.bookShown(BOOK_FILES);
  // Files far from the view leave the page once the view has rested (right after start-up more
  // may go in while the window settles, and a jump passes others on its way).
  const settledFileCount = (what) =>
    waitFor(
      what,
      async () => {
        const count = await driver.script(
          `return document.querySelectorAll(".qm-file:not([data-qm-empty])").length;`,
        );
        return count >= 1 && count <= 3 ? count : null;
      },
      10000,
    );
  const filledAtStart = await settledFileCount(
    "only the files near the view to stay in the page",
  );
  await driver.script(
    `document.querySelector('a[href="part-25.md#section-7"]').click();`,
  );
  // The stylesheet keeps a heading 70 px below the top edge when it is scrolled to.
  const offset = await waitFor(
    "the link to land on the far file's heading",
    () =>
      driver.script(`const target = document.getElementById("part-25--section-7");
        if (!target) return null;
        const top = target.getBoundingClientRect().top;
        const offset = top - document.querySelector(".qm-book").getBoundingClientRect().top;
        return Math.abs(offset - 70) <= 30 ? offset : null;`),
    15000,
  );
  const filledAfterJump = await settledFileCount(
    "the files passed on the way to leave the page",
  );
  console.log(
    `long book: ${filledAtStart} of ${BOOK_FILES} files in the page, a link landed ${Math.round(offset)} px below the top, then ${filledAfterJump} files in the page`,
  );

  const asideBeforePrint = await driver.script(
    `return document.querySelectorAll("[data-qm-far]").length;`,
  );
  await driver.script(`window.__printed = null;
    window.print = () => {
      window.__printed = {
        empty: document.querySelectorAll(".qm-file[data-qm-empty]").length,
        aside: document.querySelectorAll("[data-qm-far]").length,
        diagrams: document.querySelectorAll("pre.mermaid, .qm-mermaid-wrap").length,
        // Each prints from a drawing of its own for paper.
        paper: Array.from(document.querySelectorAll(".qm-mermaid-paper"))
          .filter((drawing) => drawing.shadowRoot?.querySelector("svg")).length,
      };
    };
    window.__qmDispatch("menu:print", "null");`);
  const printed = await waitFor(
    "the print call",
    () => driver.script("return window.__printed;"),
    60000,
  );
  assert.deepEqual(printed, { empty: 0, aside: 0, diagrams: 1, paper: 1 });
  console.log(
    `printing got every file of the book (${asideBeforePrint} blocks far from the view shown for it), its diagram drawn`,
  );

  const saved = await driver.asyncScript(
    REQUEST,
    "command",
    "db_save_settings",
    { patch: { e2eMarker: "一" } },
  );
  assert.equal(saved.ok, true, saved.error);
  const settings = await driver.asyncScript(
    REQUEST,
    "command",
    "db_get_settings",
    {},
  );
  assert.equal(settings.ok, true, settings.error);
  assert.equal(settings.value.e2eMarker, "一");
  const file = JSON.parse(readFileSync(viewer.settingsFile, "utf8"));
  assert.equal(file.e2eMarker, "一");
  const unknown = await driver.asyncScript(
    REQUEST,
    "command",
    "no_such_command",
    {},
  );
  assert.deepEqual(unknown, {
    ok: false,
    error: "unknown command no_such_command",
  });
  console.log("db_save_settings / db_get_settings round trip answered");

  // A request of its own (not the page's bridge) gets the book's reply (half a megabyte) as one
  // value; it must arrive exactly as read.
  const read = await driver.asyncScript(REQUEST, "command", "md_read_folder", {
    folder: bookFolder,
  });
  assert.equal(read.ok, true, read.error);
  assert.deepEqual(read.value, {
    files: bookTexts,
    folder: bookFolder,
    warnings: [],
  });
  console.log(`md_read_folder answered the book's ${BOOK_FILES} files as read`);

  // Through the page's own bridge, a long reply comes in parts and is rebuilt exactly as read.
  const partedRead = await driver.asyncScript(
    `const [folder, done] = arguments;
    const parts = window.webkit.messageHandlers.qmpart;
    const take = parts.postMessage.bind(parts);
    let taken = 0;
    parts.postMessage = (request) => { taken += 1; return take(request); };
    window.api.readFolder(folder).then((result) => {
      parts.postMessage = take;
      done({ result, taken });
    });`,
    longFolder,
  );
  assert.deepEqual(partedRead.result, {
    ok: true,
    files: longTexts,
    folder: longFolder,
    warnings: [],
  });
  assert.ok(partedRead.taken >= 2, `${partedRead.taken} parts`);
  // Once taken (or never given), a reply's parts are gone.
  const expired = await driver.asyncScript(
    `const [done] = arguments;
    window.webkit.messageHandlers.qmpart.postMessage({ parts: 1, index: 0 }).then(
      () => done("answered"),
      (error) => done(String(error && error.message)));`,
  );
  assert.equal(expired, "reply part expired");
  console.log(`the page read a long folder in ${partedRead.taken} parts`);

  // Web addresses go to the default browser; the page itself never leaves its origin.
  const allowed = await driver.asyncScript(REQUEST, "service", "open_url", {
    url: "https://example.com/e2e",
  });
  assert.equal(allowed.ok, true, allowed.error);
  const refused = await driver.asyncScript(REQUEST, "service", "open_url", {
    url: "file:///etc/passwd",
  });
  assert.deepEqual(refused, {
    ok: false,
    error: "address not allowed: file:///etc/passwd",
  });
  await driver.script(`const link = document.createElement("a");
    link.href = "https://example.com/link";
    document.body.appendChild(link);
    link.click();
    link.remove();`);
  await driver.script(`window.location.href = "file:///etc/hostname";`);
  // A script's click is not the reader's: only the service's address reaches the browser.
  await waitFor("the browser to open the address", () => opened().length >= 1);
  await sleep(1000);
  assert.deepEqual(opened(), ["https://example.com/e2e"]);
  assert.equal(
    await driver.script("return window.location.href;"),
    "quillmere://localhost/index.html",
  );
  console.log(
    "web addresses opened in the browser; the page stayed on its origin",
  );

  // Record the events the shell delivers, then press Ctrl+R in the window.
  await driver.script(`
    const original = window.__qmDispatch;
    window.__qmEvents = [];
    window.__qmDispatch = function (name, payload) {
      window.__qmEvents.push([name, payload]);
      return typeof original === "function" ? original.apply(this, arguments) : true;
    };`);
  await viewer.key("ctrl+r");
  const events = await waitFor(
    "the menu:reload event",
    async () => {
      const seen = await driver.script("return window.__qmEvents;");
      return seen.length > 0 ? seen : null;
    },
    10000,
  );
  assert.deepEqual(events, [["menu:reload", "null"]]);
  console.log("Ctrl+R reached the page as menu:reload");

  // app_quit ends the process; its reply, and the driver's answer, may never arrive.
  const code = await viewer.quit();
  assert.equal(code, "0");
  console.log("app_quit ended the app with exit code 0");
}

await runWindowTest("end-to-end test", main, () => {
  viewer?.stop();
  work.remove();
});
