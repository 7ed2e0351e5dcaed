// The first time the engine lays text out in a font at a size, it loads and prepares that font; in
// a fresh window that made the first file shown take several hundred milliseconds longer, all of it
// while the reader waits for the book. The page lays out a hidden sample in the book's own styles
// instead while the folder is being picked or read, once per page.

const SAMPLE =
  '<h1 class="qm-heading qm-h1">Title 見出し</h1><h2 class="qm-heading qm-h2">Section 節</h2>' +
  '<h3 class="qm-heading qm-h3">Part 項</h3><h4 class="qm-heading qm-h4">Note 注</h4>' +
  "<p>Text <strong>bold 太字</strong> <em>italic</em> <code>code</code> 日本語の本文、" +
  'カタカナ、ひらがな。 <a class="qm-link" href="#x">link</a></p>' +
  "<ul><li>item 項目</li></ul><ol><li>one</li></ol><blockquote><p>quote 引用</p></blockquote>" +
  '<div class="qm-table-wrap"><table class="qm-table"><thead><tr><th>a</th></tr></thead>' +
  "<tbody><tr><td>表 b</td></tr></tbody></table></div>" +
  '<div class="qm-code-wrap"><div class="qm-code-lang">js</div><pre class="qm-pre">' +
  '<code class="hljs"><span class="hljs-keyword">const</span> a = <span class="hljs-string">' +
  '"文字"</span>; <span class="hljs-comment">// note</span></code></pre></div>';

let warmed = false;

/** Lays out a hidden sample of the book's text styles once, so later layouts find fonts ready. */
export function warmTypography(doc: Document = document): void {
  if (warmed) return;
  warmed = true;
  const box = doc.createElement("div");
  box.className = "qm-book";
  box.setAttribute("aria-hidden", "true");
  box.setAttribute("data-no-print", "");
  box.style.cssText =
    "position: fixed; left: -10000px; top: 0; width: 800px; height: auto; pointer-events: none";
  box.innerHTML = `<article class="qm-book-inner"><section class="qm-file">${SAMPLE}</section></article>`;
  doc.body.append(box);
  void box.offsetHeight;
  box.remove();
}
