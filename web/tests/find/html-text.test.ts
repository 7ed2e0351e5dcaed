import { describe, expect, it } from "vitest";
import { nodeText } from "../../src/find/dom-text";
import { htmlText } from "../../src/find/html-text";
import { renderFile } from "../../src/render/render-files";

describe("htmlText", () => {
  it.each([
    [
      "entities",
      "<p>a &amp; b&lt;c&gt;&nbsp;d &#x41;&#66; &quot;&hellip;&unknown;</p>",
      'a & b<c>\u00a0d AB "…&unknown;',
    ],
    [
      "a heading's anchor mark",
      '<h2 id="x"><a class="qm-anchor" href="#x" aria-hidden="true">#</a>Title</h2>',
      "Title",
    ],
    [
      "a code box's language label and copy button",
      '<div class="qm-code-wrap"><button class="qm-code-copy">コピー</button><div class="qm-code-lang">py</div>' +
        '<pre class="qm-pre"><code class="hljs">x = <span class="n">1</span></code></pre></div>',
      "x = 1",
    ],
    [
      "markup inside an element left out",
      '<h3><a class="qm-anchor" href="#x"><span>#</span></a>T</h3>',
      "T",
    ],
    ["line breaks", "<p>a<br>b<br/>c</p>", "a\nb\nc"],
    [
      "scripts, styles and templates",
      "<script>if (a<b) x()</script><style>p>a{}</style><template><p>t</p></template>t",
      "t",
    ],
    ["comments and declarations", "<!-- <p>no</p> -->a<!doctype html>b<?x?>c", "abc"],
    [
      "a comment in a script, a script in a comment",
      "<script>a('<!--')</script>x<!-- <script> -->y",
      "xy",
    ],
    ["upper-case tags", "<P>a<BR>b</P><SCRIPT>no</SCRIPT>", "a\nb"],
    ["a > inside a quoted attribute", "<a title=\"a>b\" data-x='>'>link</a>", "link"],
    [
      "the line feed the parser drops after <pre>",
      "<pre>\ncode\n</pre><p>\nkept</p>",
      "code\n\nkept",
    ],
    ["a < that starts no tag", "<p>1 < 2</p>", "1 < 2"],
    [
      "a diagram's source",
      '<pre class="mermaid qm-mermaid" data-qm-mermaid="1">A--&gt;B</pre>',
      "A-->B",
    ],
  ])("%s", (_case, html, text) => {
    expect(htmlText(html)).toBe(text);
  });

  it("reads a code box where its stand-in is, and only a stand-in of the file's own boxes", () => {
    const box = (id: string) =>
      id === "n1-0"
        ? '<div class="qm-code-wrap"><div class="qm-code-lang">py</div><pre><code>x &lt; 1</code></pre></div>'
        : null;
    const html =
      '<p>a</p><div class="qm-code-wrap" data-qm-box="n1-0"></div>' +
      '<div class="qm-code-wrap" data-qm-box="forged-0"></div><p>b</p>';
    expect(htmlText(html, box)).toBe("ax < 1b");
  });

  it("reads a rendered file as the page reads its section", () => {
    const markdown = [
      "# 見出し &amp; \\<Title\\>",
      "",
      "Text with **bold**, `code <b>`, a [link](https://example.org) and 全角ＡＢＣ.  ",
      "Hard break above; soft",
      "break here.",
      "",
      "| a | b |",
      "|---|---|",
      "| 1 &lt; 2 | x<br>y |",
      "",
      "```python",
      "def f(a, b):",
      '    return a < b and "ok"',
      "```",
      "",
      "```",
      "plain\ttext &amp; more",
      "```",
      "",
      "```mermaid",
      "graph TD",
      "  A --> B",
      "```",
      "",
      '<div class="note"><p>raw <em>HTML</em></p><script>alert(1)</script></div>',
      "",
      "- item one",
      "  - nested <kbd>Ctrl</kbd>",
      "",
      "> quoted\u00a0text",
    ].join("\n");
    const file = renderFile({ name: "sample.md", path: "/b/sample.md", content: markdown });
    const section = document.createElement("section");
    section.innerHTML = file.html;
    expect(htmlText(file.html)).toBe(nodeText(section).text);
    expect(htmlText(file.html)).toContain('return a < b and "ok"');
  });
});
