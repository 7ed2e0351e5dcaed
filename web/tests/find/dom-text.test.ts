import { describe, expect, it } from "vitest";
import { nodeText, rangeOfText } from "../../src/find/dom-text";
import { foldText } from "../../src/find/fold";
import { SectionTexts } from "../../src/find/section-text";

function sectionOf(html: string): HTMLElement {
  const section = document.createElement("section");
  section.innerHTML = html;
  document.body.replaceChildren(section);
  return section;
}

describe("nodeText", () => {
  it("reads text nodes, line breaks and drawn diagrams, and leaves out marks and labels", () => {
    const section = sectionOf(
      '<h2><a class="qm-anchor">#</a>Title</h2>a<br>b' +
        '<div class="qm-code-wrap"><button class="qm-code-copy">コピー</button>' +
        '<div class="qm-code-lang">js</div><pre><code>x()</code></pre></div>' +
        '<div class="qm-mermaid-wrap" data-source="A-->B"><svg><text>A</text></svg></div>' +
        "<style>p{}</style>end",
    );
    expect(nodeText(section).text).toBe("Titlea\nbx()A-->Bend");
  });
});

describe("rangeOfText", () => {
  // Reads "abcde\nfXYg".
  const section = () =>
    sectionOf('<p>ab<b>cd</b>e<br>f</p><div class="qm-mermaid-wrap" data-source="XY"></div>g');
  it.each([
    ["inside one text node", 0, 2, "ab"],
    ["across elements", 1, 4, "bcd"],
    ["over a line break", 4, 7, "e\nf"],
    ["into a diagram, which is taken whole", 6, 8, "fXY"],
    ["out of a diagram", 8, 10, "XYg"],
  ])("%s", (_case, start, end, expected) => {
    const root = section();
    const range = rangeOfText(nodeText(root), start, end) as Range;
    const holder = document.createElement("div");
    holder.append(range.cloneContents());
    expect(nodeText(holder).text).toBe(expected);
  });
});

describe("SectionTexts", () => {
  it.each([
    ["full-width and case", "<p>ＡＢＣ abc A<b>B</b>c</p>", "abc", ["ＡＢＣ", "abc", "ABc"]],
    ["half-width kana", "<p>ｶﾞｲﾄﾞとガイド</p>", "ガイド", ["ｶﾞｲﾄﾞ", "ガイド"]],
    ["Japanese across a soft line break", "<p>日本\n語と日本語</p>", "日本 語", ["日本\n語"]],
    ["no overlaps", "<p>aaaa</p>", "aa", ["aa", "aa"]],
  ])("marks matches: %s", (_case, html, query, matched) => {
    const ranges = new SectionTexts().matches(sectionOf(html), foldText(query));
    expect(ranges.map((range) => range.toString())).toEqual(matched);
  });

  it("keeps what it made of a section until told that the section changed", () => {
    const texts = new SectionTexts();
    const root = sectionOf("<p>one</p>");
    expect(texts.matches(root, "one")).toHaveLength(1);
    root.innerHTML = "<p>one one</p>";
    expect(texts.matches(root, "one")).toHaveLength(1);
    texts.forget(root);
    expect(texts.matches(root, "one")).toHaveLength(2);
  });
});
