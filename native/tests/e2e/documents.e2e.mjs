// Documentation written for other tools, in the real window: a byte-order mark and a metadata
// block do not disturb the first heading, the metadata shows folded, the sidebar reads headings
// as the book shows them and names a file without headings by its metadata title, alerts carry
// their Japanese titles, math is typeset by KaTeX with its fonts from the page's own files, and a
// footnote reference and its back-link take the reader to each other.
//
//   node documents.e2e.mjs <path to the quillmere executable>

import assert from "node:assert/strict";
import {
  scratch,
  startViewer,
  waitFor,
  writeBook,
  runWindowTest,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();
const filler = Array.from(
  { length: 40 },
  (_, k) => `Paragraph ${k} of filler text.`,
).join("\n\n");
const folder = writeBook(work.dir, "docs", {
  "01-guide.md":
    "\uFEFF---\ntitle: Guide\ntags:\n  - a\n---\n# Install **now** &amp; `run` {#start}\n\n" +
    "> [!WARNING]\n> Careful.\n\nMath $x^2$ and a note[^1].\n\n$$\n\\frac{a}{b}\n$$\n\n" +
    `${filler}\n\n[^1]: The note.\n`,
  "02-notes.md": "+++\ntitle = 'ノート'\n+++\nNo headings here.\n",
});

let viewer = null;

/** Waits until the element `id` has come to rest inside the book's view. */
const inView = (id) =>
  waitFor(`${id} in view`, () =>
    viewer.script(
      `const element = document.getElementById(${JSON.stringify(id)});
       const book = document.querySelector(".qm-book").getBoundingClientRect();
       if (!element) return false;
       const box = element.getBoundingClientRect();
       return box.top >= book.top - 1 && box.bottom <= book.bottom + 1;`,
    ),
  );

await runWindowTest(
  "documents test",
  async () => {
    viewer = await startViewer(app, { reopen: folder });
    await waitFor("the formulas typeset", () =>
      viewer.script(
        `return document.querySelectorAll("[data-qm-math-done] .katex").length === 2;`,
      ),
    );
    const seen = await viewer.script(`
      const heading = document.querySelector(".qm-book h1");
      const front = document.querySelector(".qm-front-matter");
      return {
        heading: heading.id + " " + heading.textContent,
        front: front ? front.open : "missing",
        sidebar: [...document.querySelectorAll(".qm-nav-filename, .qm-nav-h")].map((e) => e.textContent.trim()),
        alert: document.querySelector(".qm-alert-warning .qm-alert-title").textContent,
      };`);
    assert.deepEqual(seen, {
      heading: "01-guide--start #Install now & run",
      front: false,
      sidebar: ["01-guide.md", "ノート"],
      alert: "警告",
    });
    // The sidebar of two files starts folded: the heading shows once its file is unfolded.
    await viewer.click(".qm-nav-file:nth-child(1) .qm-nav-caret");
    assert.equal(
      await viewer.script(
        `return document.querySelector(".qm-nav-h").textContent.trim();`,
      ),
      "Install now & run",
    );
    console.log(
      "metadata, byte-order mark, sidebar texts and alerts are as their authors meant",
    );

    await waitFor("KaTeX's fonts", () =>
      viewer.driver.asyncScript(
        `document.fonts.load("20px KaTeX_Main").then(
           (faces) => arguments[0](faces.length > 0 && document.fonts.check("20px KaTeX_Main")),
           () => arguments[0](false));`,
      ),
    );
    console.log("math is typeset with KaTeX's fonts from the page's own files");

    await viewer.click(".qm-fnref a");
    await inView("01-guide--fn-1");
    const refTop = await viewer.script(
      `return document.getElementById("01-guide--fn-1-ref").getBoundingClientRect().top;`,
    );
    assert.ok(refTop < 0, "the reference has left the view");
    await viewer.click(".qm-fnback");
    await inView("01-guide--fn-1-ref");
    console.log("a footnote and its back-link lead to each other");
  },
  () => {
    viewer?.stop();
    work.remove();
  },
);
