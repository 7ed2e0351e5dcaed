// Reading a big book with real keys and clicks, in the real window: every file button of a
// 150-file book lands on its file and stays there while files come and go around it; the reading
// keys scroll the book at start, after a jump and after a sidebar click; Home and End reach the
// real start and end of a 10 MiB book; links in table cells and bare heading links land in the
// right file; a reload and a restart keep the reader's place.
//
//   node reader.e2e.mjs <path to the quillmere executable>

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";
import {
  scratch,
  sleep,
  startViewer,
  waitFor,
  writeBook,
  runWindowTest,
} from "./viewer.mjs";

const app = process.argv[2];
const work = scratch();
const repo = join(import.meta.dirname, "..", "..", "..");
const makeBook = (folder, ...args) => {
  execFileSync(
    "node",
    [join(repo, "bench", "make-book.mjs"), folder, ...args],
    {
      stdio: "ignore",
    },
  );
  return folder;
};
const big = makeBook(
  join(work.dir, "big"),
  "--files",
  "150",
  "--bytes",
  "4000000",
);
const huge = makeBook(
  join(work.dir, "huge"),
  "--files",
  "200",
  "--bytes",
  "10485760",
);

// Eight long files; links that must land in the right one.
const filler = (n) =>
  Array.from(
    { length: n },
    (_, k) => `Paragraph ${k}: ${"本文のテキスト。 ".repeat(30)}\n`,
  ).join("\n");
const linkFiles = {};
for (let n = 1; n <= 8; n += 1) {
  let text = `# Chapter ${n}\n\n`;
  if (n === 1)
    text += "| 表 | 行き先 |\n|---|---|\n| 日本語 | [行く](#日本語の節) |\n\n";
  if (n === 6) text += "[own usage](#usage)\n\n";
  text += `${filler(12)}\n## Usage\n\n${filler(12)}\n`;
  if (n === 5) text += `## 日本語の節\n\n${filler(12)}\n`;
  linkFiles[`${String(n).padStart(2, "0")}-chapter.md`] = text;
}
const links = writeBook(work.dir, "links", linkFiles);

const config = join(work.dir, "config");
mkdirSync(config);

/** The book's scroll state and where the keys go. */
const BOOK_STATE = `const book = document.querySelector(".qm-book");
  const sidebar = document.querySelector(".qm-sidebar-body");
  return { top: book.scrollTop, height: book.scrollHeight, view: book.clientHeight,
    sidebarTop: sidebar.scrollTop, focus: document.activeElement.className };`;

/** Offset of the element with id arguments[0] below the book's top edge, or null. */
const OFFSET = `const element = document.getElementById(arguments[0]);
  if (!element) return null;
  return element.getBoundingClientRect().top - document.querySelector(".qm-book").getBoundingClientRect().top;`;

let viewer = null;

async function open(folder, files, options = {}) {
  viewer = await startViewer(app, {
    config,
    reopen: options.keep ? undefined : folder,
  });
  await viewer.bookShown(files, 120_000);
  return viewer;
}

/**
 * Waits in the page until the element `id` has stayed `offset` (±2 px) below the book's top for
 * ten frames in a row; fails with where it was last seen if it does not within 30 s.
 */
async function landsAt(id, offset, what = id) {
  const seen = await viewer.driver.asyncScript(
    `const [id, offset, done] = arguments;
    const book = document.querySelector(".qm-book");
    const end = performance.now() + 30000;
    let still = 0;
    const look = () => {
      const element = document.getElementById(id);
      const at = element
        ? element.getBoundingClientRect().top - book.getBoundingClientRect().top
        : null;
      still = at !== null && Math.abs(at - offset) <= 2 ? still + 1 : 0;
      if (still >= 10) done({ landed: true, at });
      else if (performance.now() > end) done({ landed: false, at });
      else requestAnimationFrame(look);
    };
    look();`,
    id,
    offset,
  );
  assert.ok(
    seen.landed,
    `${what} to land ${offset} px below the top (last seen at ${seen.at})`,
  );
  return seen.at;
}

const fileIds = () =>
  viewer.script(
    `return [...document.querySelectorAll(".qm-file-anchor")].map((a) => a.id);`,
  );

async function bigBook() {
  await open(big, 150);
  const state = () => viewer.script(BOOK_STATE);

  // Right after start the book has the keys.
  assert.equal((await state()).focus, "qm-book");
  await viewer.key("Next");
  await waitFor(
    "PageDown to scroll the book at start",
    async () => (await state()).top > 300,
  );
  await viewer.key("Home");
  await waitFor(
    "Home to reach the start",
    async () => (await state()).top === 0,
  );

  // The skip button is the first stop of the Tab key and hands the keys to the book.
  await viewer.script("document.activeElement.blur();");
  await viewer.key("Tab");
  assert.equal((await state()).focus, "qm-skip");
  await viewer.key("Return");
  assert.equal((await state()).focus, "qm-book");

  // Every file button, near and far, in a scrambled order; now and then the page is left to
  // rest, so that files far from the view are taken out meanwhile.
  const ids = await fileIds();
  const order = ids.map((_, index) => (index * 67) % ids.length);
  let checked = 0;
  for (const [step, index] of order.entries()) {
    await viewer.click(`.qm-nav-file:nth-child(${index + 1}) .qm-nav-filebtn`);
    await landsAt(ids[index], 0, `file ${index + 1}`);
    if (step % 25 === 0) {
      await sleep(2500);
      await landsAt(ids[index], 0, `file ${index + 1} after a rest`);
    }
    const shown = await viewer.script(
      `const section = document.getElementById(arguments[0]).closest(".qm-file");
      return !section.hasAttribute("data-qm-empty") && section.querySelector("h1") !== null;`,
      ids[index],
    );
    assert.ok(shown, `file ${index + 1} is shown with its text`);
    checked += 1;
  }
  console.log(`all ${checked} file buttons landed on their file`);

  // After a sidebar click and a rest the keys scroll the book, not the sidebar.
  await sleep(2500);
  const before = await state();
  assert.equal(before.focus, "qm-book");
  await viewer.key("Next");
  await waitFor(
    "PageDown after a jump",
    async () => (await state()).top > before.top + 300,
  );
  assert.equal((await state()).sidebarTop, before.sidebarTop);
  await viewer.key("Down", "Down", "space");
  await waitFor(
    "the arrows and Space",
    async () => (await state()).top > before.top + 600,
  );
  console.log("the keys scroll the book after a jump and a sidebar click");

  // A reload keeps the reader at the same heading and offset.
  await viewer.click(".qm-nav-file:nth-child(90) .qm-nav-filebtn");
  await landsAt(ids[89], 0);
  await viewer.click(
    ".qm-nav-file:nth-child(90) .qm-nav-h:nth-child(3) button",
  );
  const headingId = await viewer.script(
    `return [...document.querySelectorAll(".qm-file")][89].querySelectorAll("h1.qm-heading, h2.qm-heading, h3.qm-heading")[2].id;`,
  );
  await landsAt(headingId, 70, "a heading entry");
  await viewer.key("Down", "Down");
  // The place is saved once the reader has rested; a reload and a restart go back to it.
  const saved = () => {
    try {
      return JSON.parse(readFileSync(viewer.settingsFile, "utf8")).lastPlace;
    } catch {
      return null;
    }
  };
  const place = await waitFor("the place to be saved", async () => {
    const stored = saved();
    if (!stored?.id.startsWith(ids[89].replace("--__file__", "--")))
      return null;
    const now = await viewer.script(OFFSET, stored.id);
    return now !== null && Math.abs(now - stored.offset) <= 2 ? stored : null;
  });
  // The shown book's sections are replaced by the reloaded one's.
  await viewer.script(`document.querySelector(".qm-file").dataset.old = "1";`);
  await viewer.key("ctrl+r");
  await waitFor(
    "the reload to end",
    () =>
      viewer.script(`return !document.querySelector(".qm-file[data-old]")
        && document.querySelectorAll(".qm-file").length === 150
        && !document.querySelector(".qm-progress");`),
    60000,
  );
  await landsAt(place.id, place.offset, "the place after a reload");
  console.log(`a reload kept ${place.id} ${place.offset} px below the top`);

  assert.equal(await viewer.quit(), "0");
  viewer.stop();

  // The next start opens the last folder at the same place.
  await open(big, 150, { keep: true });
  await landsAt(place.id, place.offset, "the place after a restart");
  console.log("a restart kept the place");
  viewer.stop();
  viewer = null;
}

async function hugeBook() {
  await open(huge, 200);
  const state = () => viewer.script(BOOK_STATE);
  await viewer.key("End");
  const end = await waitFor(
    "End to reach the real end",
    async () => {
      const now =
        await viewer.script(`const book = document.querySelector(".qm-book");
        const last = [...document.querySelectorAll(".qm-file")].at(-1);
        const lastBlock = last.lastElementChild.getBoundingClientRect();
        const view = book.getBoundingClientRect();
        return { atEnd: book.scrollTop + book.clientHeight >= book.scrollHeight - 1,
          lastShown: !last.hasAttribute("data-qm-empty") && lastBlock.bottom <= view.bottom + 1
            && lastBlock.bottom > view.top, top: book.scrollTop };`);
      return now.atEnd && now.lastShown ? now : null;
    },
    60000,
  );
  await sleep(2500);
  const rested =
    await viewer.script(`const book = document.querySelector(".qm-book");
    return book.scrollTop + book.clientHeight >= book.scrollHeight - 1;`);
  assert.ok(rested, "the view stays at the end");
  await viewer.key("Home");
  await waitFor(
    "Home to reach the start",
    async () => (await state()).top === 0,
    30000,
  );
  console.log(
    `End reached the real end of the 10 MiB book (${Math.round(end.top)} px), Home its start`,
  );
  viewer.stop();
  viewer = null;
}

async function linkBook() {
  await open(links, 8);
  const ids = await fileIds();
  // The last file's button lands on the last file.
  await viewer.click(".qm-nav-file:nth-child(8) .qm-nav-filebtn");
  await landsAt(ids[7], 0, "the last file");
  // A non-ASCII link in a table cell (its address percent-encoded) reaches its heading.
  await viewer.click(".qm-nav-file:nth-child(1) .qm-nav-filebtn");
  await landsAt(ids[0], 0, "the first file");
  await viewer.click(".qm-table a");
  await landsAt("05-chapter--日本語の節", 70, "the table cell's link");
  // A bare heading link prefers its own file.
  await viewer.click(".qm-nav-file:nth-child(6) .qm-nav-filebtn");
  await landsAt(ids[5], 0, "the sixth file");
  await viewer.click(`a[href="#usage"]`);
  await landsAt("06-chapter--usage", 70, "the bare heading link");
  console.log(
    "links in table cells and bare heading links land in the right file",
  );
  viewer.stop();
  viewer = null;
}

await runWindowTest(
  "reader test",
  async () => {
    await linkBook();
    await bigBook();
    await hugeBook();
  },
  () => {
    viewer?.stop();
    work.remove();
  },
);
