import { describe, expect, it } from "vitest";
import { CODE_RUN_LINES, TEXT_RUN_CHARS, codeRuns, textRuns } from "../../src/markdown/block-runs";

const runsOf = (html: string, className: string): string[] => {
  const runs = html.split(`<span class="${className}">`).slice(1);
  return runs.map((run) => run.replace(/<\/span>$/, ""));
};

const lines = (count: number, line: (i: number) => string): string =>
  Array.from({ length: count }, (_, i) => `${line(i)}\n`).join("");

describe("a long listing in runs of whole lines", () => {
  it.each([
    ["plain lines", lines(CODE_RUN_LINES * 2 + 5, (i) => `let a${i} = &quot;x&quot;;`)],
    [
      "a comment span over many lines",
      `<span class="hljs-comment">/*\n${lines(CODE_RUN_LINES + 3, () => "c")}*/</span>\n` +
        lines(CODE_RUN_LINES * 2, (i) => `<span class="hljs-number">${i}</span>`),
    ],
  ])(
    "%s: the runs hold the listing exactly, each ending at a line end outside spans",
    (_, html) => {
      const wrapped = codeRuns(html);
      const runs = runsOf(wrapped, "qm-code-run");
      expect(runs.length).toBeGreaterThan(1);
      expect(runs.join("")).toBe(html);
      for (const run of runs.slice(0, -1)) {
        expect(run.endsWith("\n")).toBe(true);
        expect(run.split("<span").length).toBe(run.split("</span>").length);
      }
    },
  );

  it.each([
    ["a short listing", lines(CODE_RUN_LINES - 1, () => "x")],
    ["other markup", `<b>${lines(CODE_RUN_LINES * 2, () => "x")}</b>`],
    ["an unclosed span", `<span class="a">${lines(CODE_RUN_LINES * 2, () => "x")}`],
  ])("leaves %s as it is", (_, html) => {
    expect(codeRuns(html)).toBe(html);
  });
});

describe("a long plain-text paragraph in runs", () => {
  it.each([
    ["words", "word &lt;x&gt; ".repeat(TEXT_RUN_CHARS / 5)],
    ["escapes with no white space", "&lt;".repeat(TEXT_RUN_CHARS)],
  ])("%s: the runs hold the text exactly and never cut an escape", (_, html) => {
    const runs = runsOf(textRuns(html), "qm-text-run");
    expect(runs.length).toBeGreaterThan(1);
    expect(runs.join("")).toBe(html);
    for (const run of runs) expect(run).toMatch(/^[^;]*(?:&[a-z]+;[^&;]*)*$/);
  });

  it("cuts at white space where there is some", () => {
    const runs = runsOf(textRuns("word ".repeat(TEXT_RUN_CHARS)), "qm-text-run");
    for (const run of runs.slice(0, -1)) expect(run.endsWith(" ")).toBe(true);
  });

  it("leaves short text as it is", () => {
    expect(textRuns("a &amp; b")).toBe("a &amp; b");
  });
});
