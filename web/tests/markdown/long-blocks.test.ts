import { describe, expect, it } from "vitest";
import { parseMarkdownInParts } from "../../src/markdown/markdown";
import { PLAIN_INLINE_CHARS } from "../../src/markdown/plain-inline";
import { createRenderer } from "../../src/markdown/renderer";
import { sanitizeHtml } from "../../src/sanitize/sanitize";
import { SLICE_ROWS } from "../../src/markdown/table-slices";

const render = (source: string) =>
  parseMarkdownInParts(source, createRenderer("f", [], new Set()), 0);

// Lines whose inline rules cost the library far more than their length.
const LONG = PLAIN_INLINE_CHARS + 10;
const long = (unit: string): string => unit.repeat(Math.ceil(LONG / unit.length));

describe("inline text past the plain-text length", () => {
  it.each([
    ["open link texts", long("[a](")],
    ["nested emphasis", `${long("*a ")}${long("a* ")}`],
    ["backslashes", long("\\")],
    ["mixed inline markup", long("word *em* `code` [l](u) ")],
    ["angle brackets", long("<")],
  ])("%s: shown as written, in paragraphs the file can be cut between", (_, line) => {
    const { html, cuts } = render(`before\n\n${line}\n`);
    expect(html).not.toMatch(/<(?:a|em|strong|code)[ >]/);
    const box = document.createElement("div");
    box.innerHTML = sanitizeHtml(html);
    const runs = [...box.querySelectorAll("p > .qm-text-run")];
    expect(
      runs
        .map((run) => run.textContent)
        .join("")
        .trim(),
    ).toBe(line.trim());
    expect(runs.length).toBeGreaterThan(1);
    expect(cuts.map((cut) => html.startsWith('<p><span class="qm-text-run">', cut))).toEqual(
      runs.map(() => true),
    );
  });

  it.each([
    ["a heading", `# ${long("*a ")}\n`, "<h1 "],
    ["a list item", `- ${long("*a ")}\n`, "<ul>"],
  ])("%s holding it keeps its block", (_, source, start) => {
    const { html } = render(source);
    expect(html.startsWith(start)).toBe(true);
    expect(html).not.toContain("<em>");
  });

  it("keeps the markup of text up to that length", () => {
    const line = "*em* ".repeat(Math.floor(PLAIN_INLINE_CHARS / 5));
    expect(render(line).html).toContain("<em>em</em>");
  });
});

describe("a table past the slice length", () => {
  const rows = SLICE_ROWS * 2 + 7;
  const source =
    `before\n\n| a | b |\n|:--|--:|\n` +
    Array.from({ length: rows }, (_, i) => `| ${i} | **${i}** |`).join("\n") +
    "\n\nafter\n";

  it("is a row of tables holding every row in order, the header on the first only", () => {
    const { html } = render(source);
    const box = document.createElement("div");
    box.innerHTML = sanitizeHtml(html);
    const slices = [...box.querySelectorAll(".qm-table-wrap")];
    expect(slices.length).toBe(3);
    expect(slices.every((slice) => slice.classList.contains("qm-table-slice"))).toBe(true);
    expect(slices.map((slice) => slice.querySelectorAll("thead").length)).toEqual([1, 0, 0]);
    const cells = [...box.querySelectorAll("tbody tr")].map((row) =>
      [...row.children].map((cell) => `${cell.getAttribute("align")}:${cell.innerHTML}`),
    );
    expect(cells).toEqual(
      Array.from({ length: rows }, (_, i) => [`left:${i}`, `right:<strong>${i}</strong>`]),
    );
  });

  it("can be cut for sanitising between its slices", () => {
    const { html, cuts } = render(source);
    const starts = cuts.map((cut) => html.slice(cut, cut + 40));
    expect(starts.filter((start) => start.includes("qm-table-slice")).length).toBe(3);
  });

  it("leaves a table of up to that many rows whole", () => {
    const table = `| a |\n|---|\n${"| x |\n".repeat(SLICE_ROWS)}`;
    expect(render(table).html).not.toContain("qm-table-slice");
  });
});
