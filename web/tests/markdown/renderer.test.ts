import { describe, expect, it } from "vitest";
import { parseMarkdown } from "../../src/markdown/markdown";
import { createRenderer } from "../../src/markdown/renderer";
import type { HeadingEntry } from "../../src/render/types";

function render(markdown: string, slug = "guide") {
  const headings: HeadingEntry[] = [];
  const used = new Set<string>();
  const html = parseMarkdown(markdown, createRenderer(slug, headings, used));
  return { html, headings, used };
}

const anchorClass = 'class="qm-link qm-link-anchor"';
const externalClass =
  'class="qm-link qm-link-external" data-external="1" target="_blank" rel="noreferrer noopener"';

describe("headings", () => {
  it("writes the exact markup with the id on the heading and its anchor", () => {
    expect(render("## Open `config` **first**").html).toBe(
      '<h2 id="guide--open-config-first" class="qm-heading qm-h2">' +
        '<a class="qm-anchor" href="#guide--open-config-first" aria-hidden="true">#</a>' +
        "Open <code>config</code> <strong>first</strong></h2>\n",
    );
  });

  it.each([
    [
      "# Install\n## Install\n### Install 2\n#### Install",
      ["guide--install", "guide--install-2", "guide--install-2-2", "guide--install-3"],
    ],
    [
      "# Install 2\n# Install\n# Install",
      ["guide--install-2", "guide--install", "guide--install-3"],
    ],
    ["## !!!\n## ???", ["guide--h", "guide--h-2"]],
    ["# __file__", ["guide--__file__"]],
  ])("ids of %j", (markdown, ids) => {
    expect(render(markdown).headings.map((heading) => heading.id)).toEqual(ids);
  });

  it("records source text and level, in document order, inside quotes and lists too", () => {
    const markdown = [
      "Title",
      "=====",
      "",
      "Sub `x` &amp; y",
      "---",
      "",
      "> ### Quoted ###",
      "",
      "- ###### In a list",
      "",
      "<h2>Raw</h2>",
    ].join("\n");
    expect(render(markdown).headings).toEqual([
      { id: "guide--title", text: "Title", level: 1 },
      { id: "guide--sub-x-amp-y", text: "Sub `x` &amp; y", level: 2, label: "Sub x &amp; y" },
      { id: "guide--quoted", text: "Quoted", level: 3 },
      { id: "guide--in-a-list", text: "In a list", level: 6 },
    ]);
  });

  it("keeps ids across calls only through the set it is given", () => {
    const first = render("# A");
    expect(first.used).toEqual(new Set(["guide--a"]));
    expect(render("# A").headings[0]?.id).toBe("guide--a");
  });
});

describe("links", () => {
  it.each([
    ["[x](#setup)", `<a href="#setup" ${anchorClass}>x</a>`],
    ["[x](#a&b)", `<a href="#a&amp;b" ${anchorClass}>x</a>`],
    [
      "[x](https://a.example/?q=1&r=2)",
      `<a href="https://a.example/?q=1&amp;r=2" ${externalClass}>x</a>`,
    ],
    ["[x](HTTPS://A.EXAMPLE)", `<a href="HTTPS://A.EXAMPLE" ${externalClass}>x</a>`],
    [
      "[x](http://a.example 'T \"q\"')",
      `<a href="http://a.example" title="T &quot;q&quot;" ${externalClass}>x</a>`,
    ],
    ["[x](mailto:a@b.example)", '<a href="mailto:a@b.example" class="qm-link">x</a>'],
    ["[x](./other.md)", '<a href="./other.md" class="qm-link">x</a>'],
    ["[x](a b.md)", "[x](a b.md)"],
    ["[x](<a b.md>)", '<a href="a b.md" class="qm-link">x</a>'],
    ["[x]()", '<a href="" class="qm-link">x</a>'],
    ["[x](ftp://a.example)", '<a href="ftp://a.example" class="qm-link">x</a>'],
    ["[*em* `c`](#a)", `<a href="#a" ${anchorClass}><em>em</em> <code>c</code></a>`],
    ["www.a.example", `<a href="http://www.a.example" ${externalClass}>www.a.example</a>`],
    [
      "https://a.example/x",
      `<a href="https://a.example/x" ${externalClass}>https://a.example/x</a>`,
    ],
    ["me@a.example", '<a href="mailto:me@a.example" class="qm-link">me@a.example</a>'],
  ])("%j", (markdown, link) => {
    expect(render(markdown).html).toBe(`<p>${link}</p>\n`);
  });

  it("goes through the override in lists and quotes, but not in headings and table cells", () => {
    const html = render(
      '- [a](#a)\n\n> [b](#b)\n\n# [c](https://c.example "t")\n\n| h |\n|---|\n| [d](a b) [e](%ZZ) |',
    ).html;
    expect(html).toContain(`<li><a href="#a" ${anchorClass}>a</a></li>`);
    expect(html).toContain(`<p><a href="#b" ${anchorClass}>b</a></p>`);
    expect(html).toContain('<a href="https://c.example" title="t">c</a></h1>');
    expect(html).toContain('<td align="left">[d](a b) <a href="%ZZ">e</a></td>');
  });

  it("renders nested link text with the plain anchor rule, encoding the address", () => {
    const html = render("# [x](https://a.example/a%20b/ü)").html;
    expect(html).toContain('<a href="https://a.example/a%20b/%C3%BC">x</a>');
  });
});

describe("code blocks", () => {
  it.each([
    ["```mermaid\ngraph TD\n  A-->B & C\n```", true],
    ["```mermaid   {init}\ngraph\n```", true],
    ["```Mermaid\ngraph\n```", false],
    ["```MERMAID\ngraph\n```", false],
    ["```mermaid-js\ngraph\n```", false],
  ])("%j is a diagram: %s", (markdown, diagram) => {
    const html = render(markdown).html;
    if (diagram) {
      expect(html).toMatch(
        /^<pre class="mermaid qm-mermaid" data-qm-mermaid="1">graph[^<]*<\/pre>\n$/,
      );
    } else {
      expect(html).toMatch(/^<div class="qm-code-wrap">/);
    }
  });

  it("escapes the diagram source and keeps it otherwise as written", () => {
    expect(render("```mermaid\nA-->B & C<br>\n\n```").html).toBe(
      '<pre class="mermaid qm-mermaid" data-qm-mermaid="1">A--&gt;B &amp; C&lt;br&gt;\n</pre>\n',
    );
  });

  it("sends other blocks to the highlighter with the fence word", () => {
    const seen: [string, string][] = [];
    const renderer = createRenderer("g", [], new Set(), (code, word) => {
      seen.push([code, word]);
      return "<box>\n";
    });
    const html = parseMarkdown(
      "```js title.js\nlet a;\n```\n\n    indented\n\n~~~\nplain\n~~~",
      renderer,
    );
    expect(html).toBe("<box>\n<box>\n<box>\n");
    expect(seen).toEqual([
      ["let a;", "js"],
      ["indented", ""],
      ["plain", ""],
    ]);
  });
});

describe("tables", () => {
  it("wraps the table and gives every cell its column's alignment, left by default", () => {
    const markdown = "| a | b | c | d |\n|---|:--|:-:|--:|\n| 1 | **2** | 3 | 4 |\n| 5 |";
    expect(render(markdown).html).toBe(
      '<div class="qm-table-wrap"><table class="qm-table"><thead><tr>' +
        '<th align="left">a</th>\t<th align="left">b</th>\t<th align="center">c</th>\t<th align="right">d</th>' +
        "</tr>\n</thead><tbody>" +
        '<tr><td align="left">1</td>\t<td align="left"><strong>2</strong></td>\t<td align="center">3</td>\t<td align="right">4</td></tr>\n' +
        '<tr><td align="left">5</td>\t<td align="left"></td>\t<td align="center"></td>\t<td align="right"></td></tr>\n' +
        "</tbody></table></div>\n",
    );
  });

  it("writes tbody for a table without rows", () => {
    expect(render("| a |\n|---|").html).toBe(
      '<div class="qm-table-wrap"><table class="qm-table"><thead><tr><th align="left">a</th>' +
        "</tr>\n</thead><tbody></tbody></table></div>\n",
    );
  });

  it("reads as rows of cells: a tab between cells, a line feed after each row", () => {
    const html = render("| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |").html;
    const text = new DOMParser().parseFromString(html, "text/html").body.textContent;
    expect(text).toBe("a\tb\n1\t2\n3\t4\n\n");
  });
});

describe("everything else", () => {
  it("keeps the standard output, with single line breaks left as they are", () => {
    expect(render("a\nb ~~c~~\n\n- [x] d\n\n---\n\n![i](p.png)").html).toBe(
      "<p>a\nb <del>c</del></p>\n" +
        '<ul>\n<li><input checked="" disabled="" type="checkbox"> d</li>\n</ul>\n' +
        "<hr>\n" +
        '<p><img src="p.png" alt="i"></p>\n',
    );
  });
});
