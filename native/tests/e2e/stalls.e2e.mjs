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
