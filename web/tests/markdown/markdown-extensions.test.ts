import { describe, expect, it } from "vitest";
import { parseFile } from "../../src/render/parse-file";
import { parseMarkdown } from "../../src/markdown/markdown";
import { mayUseDocumentationRules } from "../../src/markdown/markdown-extensions";
import { createRenderer } from "../../src/markdown/renderer";

/** The unsanitised HTML of `content` in the file "doc.md", both ways the page parses it. */
function html(content: string): string {
  const parted = parseFile("doc.md", content).html;
  const whole = parseMarkdown(content, createRenderer("doc", [], new Set()));
  expect(parted.replace(/qm-code-box-[\w-]+/g, "")).toBe(whole.replace(/qm-code-box-[\w-]+/g, ""));
  return parted;
}

const noSvg = (text: string): string => text.replace(/<svg[\s\S]*?<\/svg>/g, "<svg/>");

describe("alerts", () => {
  it.each([
    ["NOTE", "note", "注記"],
    ["TIP", "tip", "ヒント"],
    ["IMPORTANT", "important", "重要"],
    ["WARNING", "warning", "警告"],
    ["CAUTION", "caution", "注意"],
  ])("[!%s]", (marker, kind, title) => {
    expect(noSvg(html(`> [!${marker}]\n> Body **b**.`))).toBe(
      `<div class="qm-alert qm-alert-${kind}"><p class="qm-alert-title"><svg/>${title}</p>\n` +
        "<p>Body <strong>b</strong>.</p>\n</div>\n",
    );
  });

  it("leaves other quotes and unknown kinds alone", () => {
    expect(html("> [!OTHER]\n> text")).toBe("<blockquote>\n<p>[!OTHER]\ntext</p>\n</blockquote>\n");
    expect(html("> plain")).toBe("<blockquote>\n<p>plain</p>\n</blockquote>\n");
  });
});

describe("footnotes", () => {
  const source = [
    "A[^b] B[^a] C[^b] D[^missing].",
    "",
    "[^a]: First **a**.",
    "[^b]: Note b",
    "    continued.",
    "",
    "    Second paragraph.",
  ].join("\n");

  it("numbers notes by first reference, ids carry the file, back-links for each reference", () => {
    const out = html(source);
    const refs = [...out.matchAll(/<a id="([^"]+)" href="#([^"]+)"[^>]*>(\d)<\/a>/g)].map(
      ([, id, href, n]) => [id, href, n],
    );
    expect(refs).toEqual([
      ["doc--fn-b-ref", "doc--fn-b", "1"],
      ["doc--fn-a-ref", "doc--fn-a", "2"],
      ["doc--fn-b-ref-2", "doc--fn-b", "1"],
    ]);
    expect(out).toContain("D[^missing].");
    const list = out.slice(out.indexOf('<section class="qm-footnotes"'));
    expect([...list.matchAll(/<li id="([^"]+)">/g)].map((m) => m[1])).toEqual([
      "doc--fn-b",
      "doc--fn-a",
    ]);
    expect(list).toContain("<p>Note b\ncontinued.</p>\n<p>Second paragraph.");
    expect(list).toContain('href="#doc--fn-b-ref-2"');
    expect(list).toContain("First <strong>a</strong>.");
    expect(out.indexOf("qm-footnotes")).toBeGreaterThan(out.indexOf("D[^missing]"));
  });

  it("starts every file afresh and leaves a file without notes unchanged", () => {
    html(source);
    expect(html("x[^a]\n\n[^a]: y")).toMatch(/>1<\/a><\/sup>/);
    expect(html("[^a] alone")).toBe("<p>[^a] alone</p>\n");
  });
});

describe("definition lists", () => {
  it.each([
    [
      "one term, two definitions",
      "Term\n: One **b**\n: Two",
      '<dl class="qm-deflist">\n<dt>Term</dt>\n<dd><p>One <strong>b</strong></p></dd>\n<dd><p>Two</p></dd>\n</dl>\n',
    ],
    [
      "groups parted by a blank line, a continued definition",
      "A\n: a\n  more\n\nB\n: b\n\nAfter",
      '<dl class="qm-deflist">\n<dt>A</dt>\n<dd><p>a\nmore</p></dd>\n<dt>B</dt>\n<dd><p>b</p></dd>\n</dl>\n<p>After</p>\n',
    ],
  ])("%s", (_, source, expected) => {
    expect(html(source)).toBe(expected);
  });

  it.each([
    ["a colon without a space", "Term\n:not a definition"],
    ["a table row before the colon", "| a | b |\n: x"],
    ["a heading before the colon", "# Head\n: x"],
  ])("not for %s", (_, source) => {
    expect(html(source)).not.toContain("<dl");
  });
});

describe("math", () => {
  const inline = (tex: string) => `<span class="qm-math" data-qm-math="inline">${tex}</span>`;
  it.each([
    ["$a<b$ and $x$.", `<p>${inline("a&lt;b")} and ${inline("x")}.</p>\n`],
    ["costs $5 and $10", "<p>costs $5 and $10</p>\n"],
    ["$ spaced $ no", "<p>$ spaced $ no</p>\n"],
    ["$a$5 no", "<p>$a$5 no</p>\n"],
    ["\\$a$ no", "<p>$a$ no</p>\n"],
    [
      "in $$\\int x$$ line",
      '<p>in <span class="qm-math qm-math-display" data-qm-math="display">\\int x</span> line</p>\n',
    ],
    ["$$\nx^2\n$$", '<div class="qm-math qm-math-display" data-qm-math="display">x^2</div>\n'],
    [
      "```math\n\\frac{a}{b}\n```",
      '<div class="qm-math qm-math-display" data-qm-math="display">\\frac{a}{b}</div>\n',
    ],
    ["`$x$` code", "<p><code>$x$</code> code</p>\n"],
  ])("%j", (source, expected) => {
    expect(html(source)).toBe(expected);
  });
});

describe("heading ids", () => {
  it.each([
    ["## Install {#setup}", "doc--setup", "Install"],
    ["## Install **now** {#now}", "doc--now", "Install **now**"],
    ["## Not an id {#a b}", "doc--not-an-id-a-b", "Not an id {#a b}"],
    ["## Braces{#x}", "doc--bracesx", "Braces{#x}"],
  ])("%j", (source, id, text) => {
    const parsed = parseFile("doc.md", `${source}\n## Again {#${id.slice(5)}}`);
    expect(parsed.headings[0]).toMatchObject({ id, text });
    expect(parsed.html).toContain(`<h2 id="${id}"`);
    expect(parsed.html).not.toMatch(/>[^<]*\{#[^<]*<\/h2>[\s\S]*\{#/);
    expect(parsed.headings[1]?.id).not.toBe(id);
  });
});

describe("mayUseDocumentationRules", () => {
  it.each([
    ["inline math", "a $x^2$ b", true],
    ["display math", "$$\n\\int x\n$$", true],
    ["a footnote", "a[^1]", true],
    ["a definition", "Term\n: definition", true],
    ["shell prompts and prices", "$ npm install\ncosts $5 and $10", false],
    ["PHP variables", "foreach ($items as $item) {\n  echo $item['name'];\n}", false],
    ["plain text", "# Title\n\nText: with a colon.", false],
  ])("%s", (_, source, may) => {
    expect(mayUseDocumentationRules(source)).toBe(may);
  });
});
