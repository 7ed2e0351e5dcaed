// Markdown written to hang or freeze the viewer (hostile-corpus.mjs), shown in the real window one
// input at a time: each must be shown, and the window must keep drawing frames meanwhile. Prints
// each input's time to show and the longest gap between two frames from the reload until three
// seconds after it showed (diagrams are drawn after the text); fails when an input is not shown
// within a minute. Figures are noisy on a busy machine, so only the showing is asserted: the
// figures are for the reader of the log.
//
//   node stalls.e2e.mjs <path to the quillmere executable>

import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { hostileCorpus } from "./hostile-corpus.mjs";
import {
  runWindowTest,
  scratch,
  sleep,
  startViewer,
  waitFor,
  writeBook,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();
const folder = writeBook(work.dir, "corpus", { "start.md": "# start\n" });

const rows = [];
let viewer = null;

async function show(name, text) {
  rmSync(join(folder, rows.at(-1)?.name ?? "start.md"), { force: true });
  writeFileSync(join(folder, name), text);
  const frames = await viewer.watchFrames(name);
  await viewer.key("ctrl+r");
  const watch = await frames.result(`${name} to be shown`);
  const row = {
    name,
    showMs: Math.round(watch.shown),
    stallMs: Math.round(watch.longest),
  };
  rows.push(row);
  console.log(
    `${name.padEnd(24)} shown in ${String(row.showMs).padStart(6)} ms, longest stall ${String(row.stallMs).padStart(6)} ms`,
  );
  return row;
}

/** Counts what of a long block is in the page: a table's rows, a listing's characters. */
const HOW_MUCH = {
  "table-rows.md": `return document.querySelectorAll(".qm-book-inner tbody tr").length;`,
  "untagged-code.md": `const code = document.querySelector(".qm-book-inner pre code");
    return code ? code.textContent.length : 0;`,
};

/** How much of each long block `HOW_MUCH` must find once the whole file is in the page. */
function wholeAmount(name, text) {
  if (name === "table-rows.md") return text.trim().split("\n").length - 2;
  const code = text.slice(text.indexOf("\n") + 1, text.lastIndexOf("```"));
  return code.replace(/\n$/, "").length;
}

/**
 * The reader presses End in a long block just shown: all of it must come into the page, the
 * window drawing meanwhile. Prints the longest gap between frames from the key until a second
 * after the block was whole.
 */
async function readToEnd(name, text) {
  await viewer.script(`const watch = { longest: 0, running: true };
    window.__qmFrames = watch;
    let last = performance.now();
    const frame = (now) => {
      watch.longest = Math.max(watch.longest, now - last);
      last = now;
      if (watch.running) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);`);
  await viewer.key("End");
  const whole = wholeAmount(name, text);
  await waitFor(
    `all of ${name} to come into the page`,
    async () => (await viewer.script(HOW_MUCH[name])) === whole,
    60_000,
  );
  await sleep(1000);
  const longest = await viewer.script(
    "window.__qmFrames.running = false; return window.__qmFrames.longest;",
  );
  console.log(
    `${"  End, all in the page".padEnd(24)} longest stall ${String(Math.round(longest)).padStart(6)} ms`,
  );
}

/** A real click on the book's link to an id that no element has, timed like a showing. */
async function clickMissingAnchor() {
  const frames = await viewer.watchFrames("missing-anchor.md");
  await viewer.click('.qm-book a[href="#missing"]');
  const watch = await frames.result("the click to be answered");
  console.log(
    `${"  click on #missing".padEnd(24)} longest stall ${String(Math.round(watch.longest)).padStart(6)} ms`,
  );
}

await runWindowTest(
  "stalls",
  async () => {
    viewer = await startViewer(app, { reopen: folder });
    await viewer.bookShown(1, 30_000);
    for (const [name, text] of Object.entries(hostileCorpus())) {
      await show(name, text);
      if (name === "missing-anchor.md") await clickMissingAnchor();
      if (name in HOW_MUCH) await readToEnd(name, text);
      if (name === "big-diagram.md") {
        const held = await viewer.script(
          "return [...document.querySelectorAll('.qm-mermaid-draw')].map((b) => b.textContent);",
        );
        assert.deepEqual(
          held,
          ["図を描画する"],
          "a diagram past the budget was not held",
        );
      }
    }
    await sleep(100);
    const worst = rows.reduce((a, b) => (b.stallMs > a.stallMs ? b : a));
    const slowest = rows.reduce((a, b) => (b.showMs > a.showMs ? b : a));
    console.log(
      `slowest to show: ${slowest.name} (${slowest.showMs} ms); longest stall: ${worst.name} (${worst.stallMs} ms)`,
    );
  },
  () => {
    viewer?.stop();
    work.remove();
  },
);
