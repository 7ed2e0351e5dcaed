import { describe, expect, it } from "vitest";
import { bookClip } from "../../src/copy/book-clip";
import { BookText } from "../../src/find/book-text";

// Three files; the second is far from the view, so its section is empty. The third one's diagram
// is its source block in the file's HTML and a drawing in the page.
const DRAWN =
  '<div class="qm-mermaid-wrap" data-source="graph TD"><svg style="fill: #ececec"></svg></div>\n';
const FILES = [
  '<a id="a--__file__"></a><h1 id="a"><a class="qm-anchor" href="#a">#</a>First</h1>\n<p>one two</p>\n',
  '<a id="b--__file__"></a><h1 id="b">Second</h1>\n<p>far away</p>\n',
  '<a id="c--__file__"></a><h1 id="c">Third</h1>\n<div class="qm-code-wrap"><button class="qm-code-copy">コピー</button>' +
    '<div class="qm-code-lang">sh</div><pre class="qm-pre"><code>ls -l</code></pre></div>\n' +
    '<p data-qm-far="" style="height: 40px">last <span style="color: red">words</span></p>\n' +
    '<pre class="mermaid qm-mermaid" data-qm-mermaid="1">graph TD</pre>\n',
].map((html) => ({ html }));

function book(empty: number[] = [1]) {
  const article = document.createElement("article");
  article.className = "qm-book-inner";
  article.innerHTML = FILES.map((file, index) =>
    empty.includes(index)
      ? `<section class="qm-file" data-qm-empty style="height: 500px"><a id="x"></a></section>`
      : `<section class="qm-file">${file.html.replace(/<pre class="mermaid.*<\/pre>\n/, DRAWN)}</section>`,
  ).join("\n");
  document.body.replaceChildren(article);
  return { article, text: new BookText(FILES), sections: Array.from(article.children) };
}

/** The range from `start` characters into the text of `from` to `end` characters into `to`. */
function rangeBetween(from: Node, start: number, to: Node, end: number): Range {
  const range = document.createRange();
  const at = (node: Node, offset: number, set: (node: Node, offset: number) => void) => {
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text; text = walker.nextNode()) {
      const length = (text as Text).data.length;
      if (offset <= length) return set(text, offset);
      offset -= length;
    }
  };
  at(from, start, (node, offset) => range.setStart(node, offset));
  at(to, end, (node, offset) => range.setEnd(node, offset));
  return range;
}

describe("bookClip", () => {
  it("copies a whole-book selection as every file's text, empty sections included", () => {
    const { article, text } = book();
    const range = document.createRange();
    range.selectNodeContents(article);
    const clip = bookClip(range, article, text);
    expect(clip.text).toBe(
      "First\none two\n\nSecond\nfar away\n\nThird\nls -l\nlast words\ngraph TD",
    );
    // Markup of a file that is not in the page would have to be made: plain text only.
    expect(clip.html).toBeNull();
  });

  it("copies the part of a file in the page, and the whole files between", () => {
    const { article, text, sections } = book();
    const clip = bookClip(
      rangeBetween(sections[0] as Node, 11, sections[2] as Node, 3),
      article,
      text,
    );
    expect(clip.text).toBe("two\n\nSecond\nfar away\n\nThi");
  });

  it("gives the book's own markup without the view's marks, buttons, heights and drawings", () => {
    const { article, text, sections } = book([]);
    const range = document.createRange();
    range.selectNodeContents(sections[2] as Node);
    const clip = bookClip(range, article, text);
    expect(clip.text).toBe("Third\nls -l\nlast words\ngraph TD");
    expect(clip.html).toBe(
      '<a id="c--__file__"></a><h1 id="c">Third</h1>\n<div class="qm-code-wrap">' +
        '<pre class="qm-pre"><code>ls -l</code></pre></div>\n' +
        '<p>last <span style="color: red">words</span></p>\n<pre>graph TD</pre>\n',
    );
  });
});
