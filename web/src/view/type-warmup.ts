// The first time the engine lays text out in a font at a size, it loads and prepares that font; in
// a fresh window that made the first file shown take several hundred milliseconds longer, all of it
// while the reader waits for the book. The page lays out hidden samples in the book's and the
// sidebar's own styles instead while the folder is being read, once per page: one kind of text
// per task, as the whole sample at once held the page for over 400 ms in a fresh window.

/** Each sample sits in an element of the first class, as in the page. */
const SIDEBAR_SAMPLE: [string, string] = [
  "qm-sidebar",
  '<nav class="qm-nav"><div class="qm-nav-file"><button type="button" class="qm-nav-filebtn">' +
    '<span class="qm-nav-filename">1-はじめに Guide.md</span></button><ul class="qm-nav-headings">' +
    '<li class="qm-nav-h qm-nav-h1"><button type="button">見出し Title</button></li>' +
    '<li class="qm-nav-h qm-nav-h2"><button type="button">節 Section</button></li>' +
    '<li class="qm-nav-h qm-nav-h3"><button type="button">項 Part</button></li></ul></div></nav>',
];

const BOOK_SAMPLES = [
  '<h1 class="qm-heading qm-h1">Title 見出し</h1>',
  '<h2 class="qm-heading qm-h2">Section 節</h2><h3 class="qm-heading qm-h3">Part 項</h3>',
  '<h4 class="qm-heading qm-h4">Note 注</h4>',
  "<p>Text and more text</p>",
  "<p><strong>bold</strong></p>",
  "<p><em>italic</em></p>",
  '<p><code>code</code> <a class="qm-link" href="#x">link</a></p>',
  "<p>日本語の本文、カタカナ、ひらがな。<strong>太字</strong></p>",
  "<ul><li>item 項目</li></ul><ol><li>one</li></ol><blockquote><p>quote 引用</p></blockquote>",
  '<div class="qm-table-wrap"><table class="qm-table"><thead><tr><th>a</th></tr></thead>' +
    "<tbody><tr><td>表 b</td></tr></tbody></table></div>",
  '<div class="qm-code-wrap"><div class="qm-code-lang">js</div><pre class="qm-pre">' +
    '<code class="hljs"><span class="hljs-keyword">const</span> a = <span class="hljs-string">' +
    '"文字"</span>; <span class="hljs-comment">// note</span></code></pre></div>',
];

const SAMPLES: [string, string][] = [
  SIDEBAR_SAMPLE,
  ...BOOK_SAMPLES.map((html): [string, string] => [
    "qm-book",
    `<article class="qm-book-inner"><section class="qm-file">${html}</section></article>`,
  ]),
];

let warmed = false;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Lays out hidden samples of the book's and the sidebar's text styles once, one per task, so that later layouts
 * find the fonts ready; settles when all are done.
 */
export async function warmTypography(doc: Document = document): Promise<void> {
  if (warmed) return;
  warmed = true;
  for (const [className, html] of SAMPLES) {
    await nextTask();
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
}
