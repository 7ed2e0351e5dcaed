// The first time the engine lays text out in a font at a size, it loads and prepares that font; in
// a fresh window that would make the first file shown take noticeably longer, all of it while the
// reader waits for the book. The page lays out hidden samples in the book's and the sidebar's own
// styles instead, from start-up on and while a folder is being read: one kind of text per task, as
// the whole sample at once would hold the page. The font stacks are fitted first (see
// font-stacks.ts), so that the samples do not pay for the families this system does not have.
// While a book is being rendered the samples wait (laid out between the renderer's batches they
// would hold up a book opened at start-up); instead the text the book opens with is laid out out
// of sight.

import { fontStacksFitted } from "./font-stacks";
import { htmlPieces } from "./html-pieces";

const nav = (html: string): [string, string] => [
  "qm-sidebar",
  `<nav class="qm-nav"><div class="qm-nav-file">${html}</div></nav>`,
];
const navHeading = (level: number, text: string): [string, string] =>
  nav(
    `<ul class="qm-nav-headings"><li class="qm-nav-h qm-nav-h${level}">` +
      `<button type="button">${text}</button></li></ul>`,
  );
const book = (html: string): [string, string] => [
  "qm-book",
  `<article class="qm-book-inner"><section class="qm-file">${html}</section></article>`,
];
const heading = (level: number, text: string): [string, string] =>
  book(`<h${level} class="qm-heading qm-h${level}">${text}</h${level}>`);
// A heading's anchor is regular weight at the heading's size: a font of its own.
const anchor = (level: number): [string, string] =>
  book(
    `<h${level} class="qm-heading qm-h${level}"><a class="qm-anchor" href="#x">#</a></h${level}>`,
  );

/**
 * Each sample is an element of the first class holding the second, as in the page; one font at
 * one size each, as far as it goes (each new one is a cost of its own). Most used first:
 * how many are warmed before a book is shown depends on how long its folder takes to read.
 */
const SAMPLES: [string, string][] = [
  // The progress line comes first: it appears the moment the folder's reply is in, and its small
  // figures with even widths are a font of their own, prepared the first time just then.
  ["qm-progress", "パース中… 0 / 100"],
  book("<p>Text and more text, 日本語の本文、カタカナ、ひらがな。</p>"),
  heading(1, "Title 見出し"),
  book(
    '<div class="qm-code-wrap"><div class="qm-code-lang">js</div><pre class="qm-pre">' +
      '<code class="hljs"><span class="hljs-keyword">const</span> a = <span class="hljs-string">' +
      '"文字"</span>; <span class="hljs-comment">// note</span></code></pre></div>',
  ),
  nav(
    '<button type="button" class="qm-nav-filebtn"><span class="qm-nav-filename">1-はじめに Guide.md</span></button>',
  ),
  heading(2, "Section 節"),
  book('<p><code>code</code> <a class="qm-link" href="#x">link</a></p>'),
  book("<p><strong>bold 太字</strong></p>"),
  heading(3, "Part 項"),
  book(
    "<ul><li>item 項目</li></ul><ol><li>one</li></ol><blockquote><p>quote 引用</p></blockquote>",
  ),
  book(
    '<div class="qm-table-wrap"><table class="qm-table"><thead><tr><th>a</th></tr></thead>' +
      "<tbody><tr><td>表 b <code>c</code></td></tr></tbody></table></div>",
  ),
  navHeading(1, "見出し Title"),
  navHeading(2, "節 Section"),
  navHeading(3, "項 Part"),
  book("<p><em>italic</em></p>"),
  heading(4, "Note 注"),
  anchor(1),
  anchor(2),
  anchor(3),
  // Diagram labels: the diagrams take the book's font at their own size.
  book('<div style="font-size: 16px">Label 名 <b>Name</b></div>'),
];

/** The next sample to lay out; each is laid out once per page. */
let next = 0;
let warming = false;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Lays out hidden samples of the book's and the sidebar's text styles, one per task, so that
 * later layouts find the fonts ready. Stops as soon as `busy` says the page has other work (a book
 * to render: a step taken then would hold that up); a later call goes on from there. Settles when
 * it stops or all samples are done.
 */
export async function warmTypography(
  busy: () => boolean = () => false,
  doc: Document = document,
): Promise<void> {
  if (warming) return;
  warming = true;
  try {
    // Laid out in the full stacks, each sample would pay for every family the system lacks.
    await fontStacksFitted();
    while (next < SAMPLES.length) {
      await nextTask();
      if (busy()) return;
      const [className, html] = SAMPLES[next] as [string, string];
      next += 1;
      layOutHidden(doc, className, html);
    }
  } finally {
    warming = false;
  }
}

/**
 * How much of a file's HTML `warmTypographyFor` lays out: about the view a book opens with. More
 * (the margin below the view too) would keep the page's thread busy long enough to slow the render
 * worker where the two share few cores.
 */
const OPENING_SAMPLE_CHARS = 8_000;
/** ... in pieces of about this size, one per task (a piece may need several new fonts). */
const OPENING_SAMPLE_PIECE_CHARS = 1_500;

/**
 * Lays out the start of a file's HTML hidden in the book's styles, a piece per task, so that the
 * fonts it needs are ready when the book is put in, rather than all prepared in the moment the
 * book appears.
 */
export async function warmTypographyFor(html: string, doc: Document = document): Promise<void> {
  let chars = 0;
  for (const piece of htmlPieces(html, OPENING_SAMPLE_PIECE_CHARS)) {
    if (chars >= OPENING_SAMPLE_CHARS) break;
    chars += piece.length;
    await nextTask();
    layOutHidden(doc, ...book(piece));
  }
}

/** Lays `html` out once inside an element of class `className`, out of sight, and removes it. */
function layOutHidden(doc: Document, className: string, html: string): void {
  const box = doc.createElement("div");
  box.className = className;
  box.setAttribute("aria-hidden", "true");
  box.setAttribute("data-no-print", "");
  box.style.cssText =
    "position: fixed; left: -10000px; top: 0; width: 800px; height: auto; pointer-events: none";
  box.innerHTML = html;
  doc.body.append(box);
  void box.offsetHeight;
  box.remove();
}
