// Find and copy in the real window, with real keys and clicks: Ctrl+F opens the find bar, typing
// shows the count, plain letters find their full-width and upper-case forms, Enter goes on to a
// match in a file whose section was empty and brings it into view, Escape closes the bar and gives
// the keyboard back to the book; Select All and Copy put every file of a 200-file book on the
// clipboard, a code box's copy button copies exactly its code, and copied markup carries no theme
// colours. The last file holds a long listing and a long table, which the page lays out only near the
// view: find lands on a word deep in each, and the copy holds every line and row of them.
//
//   node find.e2e.mjs <path to the quillmere executable>

import { execFileSync } from "node:child_process";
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

const FILES = 200;
const FAR = 150;
const CODE = 'for name in *.md; do\n  echo "$name" | tr a-z A-Z\ndone';
const paragraph =
  "本文の段落です。Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod " +
  "tempor incididunt ut labore et dolore magna aliqua.\n\n";
// The long blocks' words are found once each, in their last part.
const LONG_LINES = 3000;
const LONG_ROWS = 1000;
const longCode = Array.from({ length: LONG_LINES }, (_, i) =>
  i === LONG_LINES - 400 ? "line zqx here" : `line ${i} of the listing`,
).join("\n");
const longTable = Array.from(
  { length: LONG_ROWS },
  (_, i) => `| row ${i} | ${i === LONG_ROWS - 80 ? "vwy" : "cell"} |`,
).join("\n");
const longBlocks = `\`\`\`\n${longCode}\n\`\`\`\n\n| a | b |\n|---|---|\n${longTable}\n\n`;
const files = {};
for (let n = 1; n <= FILES; n += 1) {
  let text = `# 第${n}章\n\n`;
  if (n === 1) text += `The ＡＢＣ of it.\n\n\`\`\`sh\n${CODE}\n\`\`\`\n\n`;
  text += paragraph.repeat(12);
  if (n === FAR) text += "Far down: the aBc again.\n\n";
  if (n === FILES) text += longBlocks;
  text += `第${n}章の終わり。\n`;
  files[`${String(n).padStart(3, "0")}.md`] = text;
}
const folder = writeBook(work.dir, "book", files);

const clipboard = () =>
  execFileSync("xclip", ["-o", "-selection", "clipboard"], {
    encoding: "utf8",
  });

let viewer = null;

async function main() {
  viewer = await startViewer(app, { reopen: folder });
  const { script } = viewer;
  await viewer.bookShown(FILES);
  const far = await script(
    `return document.querySelectorAll(".qm-file")[${FAR - 1}].hasAttribute("data-qm-empty");`,
  );
  assert.equal(far, true, "the far file's section starts empty");

  await viewer.key("ctrl+f");
  await waitFor("the find bar to take the keyboard", () =>
    script(
      `return document.activeElement?.classList.contains("qm-find-input") ?? false;`,
    ),
  );
  // Typed in plain letters (the display server's typing of other characters drops some); the
  // book holds them in full-width letters and in mixed case.
  await viewer.type("abc");
  const bar = () =>
    script(`return [document.querySelector(".qm-find-input")?.value,
      document.querySelector(".qm-find-count")?.textContent];`);
  const countShows = (expected) =>
    waitFor(
      `the count ${expected}`,
      async () => (await bar())[1] === expected,
    ).catch(async (error) => {
      throw new Error(
        `${error.message}; the bar holds ${JSON.stringify(await bar())}`,
      );
    });
  await countShows("1 / 2");
  console.log("Ctrl+F opened the bar; abc counted 2 matches, ＡＢＣ and aBc");

  await viewer.key("Return");
  await countShows("2 / 2");
  const current = await waitFor("the far match in view", () =>
    script(`const range = CSS.highlights.get("qm-find-current")?.values().next().value;
      if (!range) return null;
      const view = document.querySelector(".qm-book").getBoundingClientRect();
      const box = range.getBoundingClientRect();
      const section = range.startContainer.parentElement.closest(".qm-file");
      const index = Array.from(section.parentElement.children).indexOf(section);
      return box.height > 0 && box.top >= view.top && box.bottom <= view.bottom
        ? { text: range.toString(), index, marked: CSS.highlights.get("qm-find").size }
        : null;`),
  );
  assert.deepEqual(current, { text: "aBc", index: FAR - 1, marked: 1 });
  console.log(
    `Enter went on to file ${FAR}, whose section was empty; the match is in view`,
  );

  await viewer.key("Escape");
  const closed = await waitFor("the bar to close", () =>
    script(`return document.querySelector(".qm-find") ? null : {
      focused: document.activeElement?.classList.contains("qm-book"),
      marks: CSS.highlights.size };`),
  );
  assert.deepEqual(closed, { focused: true, marks: 0 });
  console.log(
    "Escape closed the bar, took the marks away and gave the keyboard to the book",
  );

  for (const word of ["zqx", "vwy"]) {
    await viewer.key("ctrl+f");
    await waitFor("the find bar again", () =>
      script(
        `return document.activeElement?.classList.contains("qm-find-input") ?? false;`,
      ),
    );
    await viewer.key("ctrl+a");
    await viewer.type(word);
    await countShows("1 / 1");
    const found = await waitFor(`${word} in view`, () =>
      script(`const range = CSS.highlights.get("qm-find-current")?.values().next().value;
        if (!range) return null;
        const view = document.querySelector(".qm-book").getBoundingClientRect();
        const box = range.getBoundingClientRect();
        return box.height > 0 && box.top >= view.top && box.bottom <= view.bottom
          ? range.toString() : null;`),
    );
    assert.equal(found, word);
    await viewer.key("Escape");
  }
  console.log(
    "find landed on a word deep in a long listing and in a long table",
  );

  await viewer.key("ctrl+a");
  const selected = await script(`const range = getSelection().getRangeAt(0);
    return range.startContainer.classList?.contains("qm-book-inner") &&
      !range.intersectsNode(document.querySelector(".qm-sidebar"));`);
  assert.equal(selected, true, "Select All selects the book alone");
  await viewer.key("ctrl+c");
  const copied = await waitFor("the whole book on the clipboard", () => {
    const text = clipboard();
    return text.includes(`第${FILES}章の終わり。`) ? text : null;
  });
  let last = -1;
  for (let n = 1; n <= FILES; n += 1) {
    const at = copied.indexOf(`第${n}章の終わり。`);
    assert.ok(at > last, `file ${n} is on the clipboard, after file ${n - 1}`);
    last = at;
  }
  assert.ok(!copied.includes("コピー"), "no button label is copied");
  for (let i = 0; i < LONG_LINES; i += 1) {
    const line =
      i === LONG_LINES - 400 ? "line zqx here" : `line ${i} of the listing`;
    assert.ok(
      copied.includes(`${line}\n`),
      `line ${i} of the long listing is copied`,
    );
  }
  // A copy writes a table's rows as lines of cells apart by tabs.
  for (let i = 0; i < LONG_ROWS; i += 1) {
    const cell = i === LONG_ROWS - 80 ? "vwy" : "cell";
    assert.ok(
      copied.includes(`\nrow ${i}\t${cell}\n`),
      `row ${i} of the long table is copied`,
    );
  }
  console.log(
    `Select All and Copy put all ${FILES} files on the clipboard, in order, the long blocks whole`,
  );

  await script(`document.querySelector(".qm-book").scrollTop = 0;`);
  await waitFor("the code box's button", () =>
    script(`return !!document.querySelector(".qm-code-wrap > .qm-code-copy");`),
  );
  await viewer.click(".qm-code-wrap > .qm-code-copy");
  await waitFor("the code on the clipboard", () => clipboard() === CODE);
  assert.equal(
    await script(`return document.querySelector(".qm-code-copy").textContent;`),
    "コピーしました",
  );
  console.log("the code box's button copied exactly its code");

  // The theme is dark: a copy of some text must not bring its light colour along.
  await script(`const paragraph = document.querySelectorAll(".qm-file p")[1];
    getSelection().selectAllChildren(paragraph);`);
  await viewer.key("ctrl+c");
  const html = await waitFor("the paragraph on the clipboard", () => {
    const copied = execFileSync(
      "xclip",
      ["-o", "-selection", "clipboard", "-t", "text/html"],
      {
        encoding: "utf8",
      },
    );
    return copied.includes("本文の段落です") ? copied : null;
  });
  // The engine writes the markup with the styles it computes for it on a blank page; none may be
  // the dark theme's light text (its background would be missing where the copy is pasted).
  const colours = Array.from(
    html.matchAll(/(?<![-\w])color:\s*rgba?\((\d+), (\d+), (\d+)/g),
  );
  for (const [colour, ...channels] of colours) {
    assert.ok(
      channels.map(Number).reduce((a, b) => a + b) < 3 * 128,
      `copied text in ${colour}`,
    );
  }
  console.log("a copy in the dark theme carries no colours");
}

await runWindowTest("find and copy test", main, () => {
  viewer?.stop();
  work.remove();
});
