// Printing a book in the real window, to a PDF file (the viewer runs with QUILLMERE_PRINT_TO, so
// the print call writes the file instead of opening the dialog), in the dark theme: Ctrl+P puts
// the whole book in the page with a progress line, and the PDF is read back with poppler-utils.
// Wide things do not shrink the book (body text keeps its size; a 24-column table, a
// 300-character code line and a long URL-like word fit the A4 page and its margins, wrapped, not
// cut), every file starts on a new page, text is dark on white and the diagrams are drawn in the
// light palette. After printing, a link into a file put in for paper only lands on its heading,
// and the far files leave the page again.
//
//   node print.e2e.mjs <path to the quillmere executable>

import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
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
const pdf = join(work.dir, "book.pdf");

// A4 in points, and the margins of 14 mm top and bottom, 16 mm left and right.
const PAGE = { width: 595.28, height: 841.89 };
const MM = 72 / 25.4;
const MARGIN = { x: 16 * MM, y: 14 * MM };
const BODY_PX = 15;

const FILES = 10;
const WIDE_FILE = 7;
const paragraph =
  "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor " +
  "incididunt ut labore et dolore magna aliqua. 日本語の段落も少し入れておきます。\n\n";
const diagram = (a, b) =>
  "```mermaid\ngraph TD\n  " + `${a} --> ${b}\n` + "```\n\n";
const columns = Array.from({ length: 24 }, (_, i) => `H${i + 1}`);
const table =
  `| ${columns.join(" | ")} |\n|${columns.map(() => "---").join("|")}|\n` +
  `| ${columns.map((_, i) => `cell ${i + 1} text`).join(" | ")} |\n\n`;
const codeLine = (() => {
  let line = "const wide = [";
  for (let k = 0; line.length < 280; k += 1)
    line += `tok${String(k).padStart(3, "0")}, `;
  return `${line}] // LINE-END`.padEnd(300, "!");
})();
const longWord = `https://example.com/${"segmentwithoutanybreak".repeat(10)}/TAIL`;

const files = {};
for (let n = 1; n <= FILES; n += 1) {
  let text = `# Kapitel${String(n).padStart(2, "0")}\n\n`;
  if (n === 1)
    text += `Measureword ${paragraph}${diagram("Alpha", "Beta")}[far](10.md#section-7)\n\n`;
  if (n === WIDE_FILE) {
    text += `${table}\`\`\`js\n${codeLine}\n\`\`\`\n\nA word: ${longWord}\n\n`;
    text += diagram("Gamma", "Delta");
  }
  for (let k = 1; k <= 12; k += 1)
    text += `## Section ${k}\n\n${paragraph.repeat(3)}`;
  files[`${String(n).padStart(2, "0")}.md`] = text;
}
const folder = writeBook(work.dir, "book", files);

/** The words of the PDF, page by page, as pdftotext -bbox gives them. */
function pdfWords(file) {
  const html = execFileSync("pdftotext", ["-bbox", file, "-"], {
    encoding: "utf8",
  });
  return html
    .split("<page ")
    .slice(1)
    .map((page) =>
      Array.from(
        page.matchAll(
          /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g,
        ),
        ([, xMin, yMin, xMax, yMax, text]) => ({
          xMin: Number(xMin),
          yMin: Number(yMin),
          xMax: Number(xMax),
          yMax: Number(yMax),
          text: text
            .replace(/&amp;/g, "&")
            .replace(/&lt;/g, "<")
            .replace(/&gt;/g, ">"),
        }),
      ),
    );
}

/** Page `page` (from 1) at `dpi` as RGB rows: { width, height, luma(x, y) } in PDF points. */
function pagePixels(file, page, dpi) {
  const ppm = execFileSync(
    "pdftoppm",
    ["-r", String(dpi), "-f", String(page), "-l", String(page), file],
    { maxBuffer: 256 * 1024 * 1024 },
  );
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(
    ppm.subarray(0, 50).toString("latin1"),
  );
  assert.ok(header, "pdftoppm gives a binary PPM");
  const [whole, width, height] = [
    header[0].length,
    Number(header[1]),
    Number(header[2]),
  ];
  const scale = dpi / 72;
  return {
    luma(x, y) {
      const at =
        whole + (Math.round(y * scale) * width + Math.round(x * scale)) * 3;
      return 0.299 * ppm[at] + 0.587 * ppm[at + 1] + 0.114 * ppm[at + 2];
    },
    width: width / scale,
    height: height / scale,
  };
}

/** The mean brightness of the box (PDF points), sampled every point. */
function meanLuma(pixels, box) {
  let sum = 0;
  let count = 0;
  for (let y = box.yMin; y <= box.yMax; y += 1) {
    for (let x = box.xMin; x <= box.xMax; x += 1) {
      sum += pixels.luma(x, y);
      count += 1;
    }
  }
  return sum / count;
}

const squeeze = (text) => text.replace(/\s+/g, "");

let viewer = null;

async function main() {
  viewer = await startViewer(app, {
    reopen: folder,
    settings: { darkMode: true },
    env: { QUILLMERE_PRINT_TO: pdf },
  });
  const { driver } = viewer;
  await waitFor(
    "the book, its first diagram drawn",
    () =>
      driver.script(`return document.querySelectorAll(".qm-file").length === ${FILES}
        && !!document.querySelector(".qm-mermaid-wrap svg")
        && document.querySelectorAll(".qm-file:not([data-qm-empty])").length < ${FILES};`),
    60000,
  );
  // The width of a body word on screen, in CSS pixels, to compare with its width on paper.
  const wordPx = await driver.script(`
    const walker = document.createTreeWalker(document.querySelector(".qm-book"), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf("Measureword");
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + "Measureword".length);
      return range.getBoundingClientRect().width;
    }
    return null;`);
  assert.ok(wordPx > 0, "the measured word is on screen");
  await driver.script(`window.__progress = [];
    new MutationObserver(() => {
      const line = document.querySelector(".qm-progress");
      if (line) window.__progress.push([line.textContent.trim(), line.hasAttribute("data-no-print")]);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);

  await viewer.key("ctrl+p");
  await waitFor("the printed book", () => existsSync(pdf), 120000);
  const progress = await driver.script("return window.__progress;");
  assert.ok(progress.length > 0, "a progress line was shown");
  for (const [text, noPrint] of progress) {
    assert.match(
      text,
      new RegExp(`^印刷の準備中… (\\d+ / ${FILES}|図 \\d+ / \\d+)$`),
    );
    assert.ok(noPrint, "the progress line does not print itself");
  }
  assert.equal(
    await driver.script(`return document.querySelector(".qm-progress");`),
    null,
    "the progress line is gone once printed",
  );
  console.log(
    `Ctrl+P printed the book to a PDF; the progress line went ${progress.map(([text]) => text.split(" ")[1]).join(", ")}`,
  );

  const fonts = execFileSync("pdffonts", [pdf], { encoding: "utf8" })
    .trim()
    .split("\n")
    .slice(2);
  assert.ok(fonts.length > 0, "the PDF has fonts");
  // Columns: name, type (may be two words), encoding, emb, sub, uni, object, generation.
  for (const font of fonts)
    assert.equal(font.split(/\s+/).at(-5), "yes", `embedded: ${font}`);

  const pages = pdfWords(pdf);
  const words = pages.flat();
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  assert.match(info, /Page size:\s+595(\.\d+)? x 842(\.\d+)? pts \(A4\)/);

  // Everything lies inside the margins: nothing wide was cut at the page edge.
  for (const word of words) {
    assert.ok(
      word.xMin >= MARGIN.x - 1 && word.xMax <= PAGE.width - MARGIN.x + 1,
      `"${word.text}" lies between the side margins (${word.xMin}-${word.xMax})`,
    );
    // Poppler gives the Japanese font's words a box far taller than its glyphs.
    if (/[^\x20-\x7e]/.test(word.text)) continue;
    assert.ok(
      word.yMin >= MARGIN.y - 1 && word.yMax <= PAGE.height - MARGIN.y + 1,
      `"${word.text}" lies between the top and bottom margins (${word.yMin}-${word.yMax})`,
    );
  }

  // Body text keeps its size: 15 px of the screen, 11.25 pt; the engine lays paper out a little
  // narrower than the page and prints it at 0.8 pt a pixel, 12 pt.
  const measured = words.find((word) => word.text === "Measureword");
  assert.ok(measured, "the measured word is on paper");
  const bodyPt = (BODY_PX * (measured.xMax - measured.xMin)) / wordPx;
  assert.ok(
    bodyPt >= 10.5 && bodyPt <= 12.5,
    `body text prints at ${bodyPt.toFixed(2)} pt`,
  );

  // Each file starts a page of its own, with its title first.
  for (let n = 1; n <= FILES; n += 1) {
    const title = `Kapitel${String(n).padStart(2, "0")}`;
    const page = pages.findIndex((pageWords) =>
      pageWords.some((word) => word.text === title),
    );
    assert.ok(page >= 0, `${title} is printed`);
    assert.equal(pages[page][0].text, title, `${title} starts its page`);
  }

  // The table's last column, the whole long line and the whole long word are on paper.
  const text = squeeze(
    execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }),
  );
  assert.ok(
    words.some((word) => word.text === "H24"),
    "the table's last column is printed",
  );
  assert.ok(
    text.includes(squeeze(codeLine)),
    "the long code line is printed whole",
  );
  assert.ok(text.includes(longWord), "the long word is printed whole");
  const lineTop = (token) =>
    words.find((word) => word.text.includes(token))?.yMin;
  assert.notEqual(
    lineTop("tok000"),
    lineTop("LINE-END"),
    "the long code line wraps",
  );
  console.log(
    `${pages.length} A4 pages, body text at ${bodyPt.toFixed(2)} pt; table, long line and long word inside the margins`,
  );

  // Dark text on white paper, and both diagrams (one drawn dark on screen, one in a far file)
  // in the light palette: the node around each label is pale.
  const pageOf = (label) =>
    pages.findIndex((pageWords) => pageWords.some((w) => w.text === label));
  for (const label of ["Alpha", "Beta", "Gamma", "Delta"]) {
    const page = pageOf(label);
    assert.ok(page >= 0, `the diagram label ${label} is printed`);
    const word = pages[page].find((w) => w.text === label);
    const pixels = pagePixels(pdf, page + 1, 72);
    const around = {
      xMin: word.xMin - 8,
      xMax: word.xMax + 8,
      yMin: word.yMin - 6,
      yMax: word.yMax + 6,
    };
    const node = meanLuma(pixels, around);
    assert.ok(
      node > 170,
      `the node of ${label} is light on paper (brightness ${node.toFixed(0)})`,
    );
  }
  const firstPage = pagePixels(pdf, 1, 72);
  const corner = meanLuma(firstPage, { xMin: 5, xMax: 30, yMin: 5, yMax: 30 });
  assert.ok(
    corner > 250,
    `the paper is white (brightness ${corner.toFixed(0)})`,
  );
  const lorem = pages[0].find((word) => word.text === "Lorem");
  let darkest = 255;
  for (let y = lorem.yMin; y <= lorem.yMax; y += 0.5) {
    for (let x = lorem.xMin; x <= lorem.xMax; x += 0.5)
      darkest = Math.min(darkest, firstPage.luma(x, y));
  }
  assert.ok(
    darkest < 100,
    `body text is dark on paper (darkest ${darkest.toFixed(0)})`,
  );
  const screen = await driver.script(`
    const shape = document.querySelector(".qm-mermaid-wrap svg .node :is(rect, polygon, path)");
    return {
      dark: document.documentElement.classList.contains("qm-dark"),
      fill: shape ? getComputedStyle(shape).fill : "none",
    };`);
  assert.equal(screen.dark, true);
  console.log(
    `text dark on white paper; diagrams light on paper, still ${screen.fill} on the dark screen`,
  );

  // A link to a heading of the last file (put in for paper only) lands there; the reader's next
  // click in the book then lets the far files leave the page again.
  await driver.script(
    `document.querySelector('a[href="10.md#section-7"]').click();`,
  );
  const offset = await waitFor(
    "the link to land on the heading",
    () =>
      driver.script(`const target = document.getElementById("10--section-7");
        const top = target?.getBoundingClientRect().top;
        const offset = top - document.querySelector(".qm-book").getBoundingClientRect().top;
        return Math.abs(offset - 70) <= 30 ? offset : null;`),
    15000,
  );
  await viewer.click('[id="10--section-7"] + p');
  await waitFor(
    "the far files to leave the page",
    () =>
      driver.script(`return document.querySelectorAll(".qm-file:not([data-qm-empty])").length <= 3
        && !document.querySelector("[data-qm-paper]");`),
    30000,
  );
  console.log(
    `a link then landed ${Math.round(offset)} px below the top on a heading of a file put in for paper; only the files near the view stay in the page`,
  );
}

await runWindowTest("print test", main, () => {
  viewer?.stop();
  work.remove();
});
