import { describe, expect, it } from "vitest";
import { renderFile } from "../../src/render/render-files";
import { htmlPieces } from "../../src/view/html-pieces";

// A rendered file with nesting at the top level (lists, quotes with headings, tables, code boxes)
// and elements the tag scan must treat with care: void elements, comments, raw text, SVG.
const rendered = renderFile({
  name: "mixed.md",
  path: "/b/mixed.md",
  content: [
    "# Title",
    "",
    "Text with <br> a break, an ![image](a.png) and `code`.",
    "",
    "> ## Quoted heading",
    ">",
    "> - item",
    ">   - nested",
    "",
    "| a | b |",
    "|---|---|",
    "| 1 | <span>2</span> |",
    "",
    "```js",
    "if (a < b && c > d) { return '<div>'; }",
    "```",
    "",
    "---",
    "",
    "1. one",
    "2. two",
  ].join("\n"),
}).html;
const extras =
  "<style>p > a { color: red; } /* </p> */</style><!-- <div> -->" +
  '<svg viewBox="0 0 1 1"><path d="M0 0"></path></svg><p title="a > b">end</p>';

function parsed(pieces: string[]): string {
  const whole = document.createElement("section");
  for (const piece of pieces) whole.insertAdjacentHTML("beforeend", piece);
  return whole.innerHTML;
}

describe("htmlPieces", () => {
  it.each([1, 40, 200, 1000])("cuts between top-level elements only (pieces of %i)", (size) => {
    const html = rendered + extras;
    const pieces = htmlPieces(html, size);
    expect(pieces.join("")).toBe(html);
    expect(parsed(pieces)).toBe(parsed([html]));
    if (size === 1) expect(pieces.length).toBeGreaterThan(10);
  });

  it.each([
    ["HTML no longer than a piece", "<p>short</p>", 100],
    ["an element left open", "<div><p>a</p>" + "<p>b</p>".repeat(20), 10],
    ["a stray closing tag", "</div>" + "<p>b</p>".repeat(20), 10],
    ["an unclosed raw-text element", "<style>p {}" + "<p>b</p>".repeat(20), 10],
  ])("keeps %s in one piece", (_case, html, size) => {
    expect(htmlPieces(html, size)).toEqual([html]);
  });
});
