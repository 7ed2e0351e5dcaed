import DOMPurify from "dompurify";

// DOMPurify's default profile, plus what our links and diagram blocks carry.
const CONFIG = { ADD_ATTR: ["target", "rel", "data-external", "data-qm-mermaid"] };

let purifier: ReturnType<typeof DOMPurify> | null = null;

/**
 * Sanitises one file's HTML. The purifier is bound to the page's window on first use, so that
 * the module can also be loaded where a window is set up later (the benchmark's DOM).
 */
export function sanitizeHtml(html: string): string {
  purifier ??= DOMPurify(window);
  return purifier.sanitize(html, CONFIG);
}

/**
 * Markup of the kinds the renderer writes, for warming the purifier up: its first file ran in
 * the engine's slowest tier and took over twice as long as the same file later.
 */
const WARM_SAMPLE = [
  '<h1 id="a" class="qm-heading qm-h1"><a class="qm-anchor" href="#a" aria-hidden="true">#</a>Title</h1>',
  '<p>Text with <a href="https://example.com/" target="_blank" rel="noopener noreferrer" ' +
    'data-external="1">a link</a>, <code>code</code>, <strong>bold</strong> and <em>stress</em>.</p>',
  "<ul><li>one</li><li><p>two</p><ul><li>three</li></ul></li></ul><ol><li>first</li></ol>",
  "<blockquote><p>A quote.</p></blockquote>",
  '<div class="qm-table-wrap"><table class="qm-table"><thead><tr><th>a</th><th align="right">b</th>' +
    "</tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table></div>",
  '<pre class="mermaid qm-mermaid" data-qm-mermaid="1">graph TD; A--&gt;B</pre>',
  '<img src="data:image/png;base64,AAAA" alt="picture"><hr>',
]
  .join("\n")
  .repeat(20);

/** Sanitises a sample a few times, so that the first file shown is not the purifier's first. */
export function warmSanitizer(): void {
  for (let i = 0; i < 3; i += 1) sanitizeHtml(WARM_SAMPLE);
}
