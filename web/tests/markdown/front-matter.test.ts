import { describe, expect, it } from "vitest";
import { splitFrontMatter } from "../../src/markdown/front-matter";

const table = (rows: [string, string][]): string =>
  `<details class="qm-front-matter"><summary>メタデータ</summary>` +
  `<table class="qm-front-matter-table"><tbody>` +
  rows.map(([k, v]) => `<tr><th>${k}</th><td>${v}</td></tr>`).join("") +
  `</tbody></table></details>\n`;

describe("splitFrontMatter", () => {
  it.each([
    [
      "YAML with quotes, lists and a nested map",
      '---\ntitle: "Install & run"\ntags:\n  - a\n  - b\nauthor:\n  name: X\n---\n# Body',
      [
        ["title", "Install &amp; run"],
        ["tags", "- a\n- b"],
        ["author", "name: X"],
      ],
      "Install & run",
      "# Body",
    ],
    [
      "YAML closed by dots, CRLF lines",
      "---\r\nlayout: post\r\n...\r\ntext",
      [["layout", "post"]],
      null,
      "text",
    ],
    [
      "TOML with a table",
      "+++\ntitle = 'Guide'\ndraft = false\n[params]\nicon = \"x\"\n+++\n\nBody",
      [
        ["title", "Guide"],
        ["draft", "false"],
        ["params.icon", "x"],
      ],
      "Guide",
      "\nBody",
    ],
    ["a block at the end of the file", "---\ntitle: Only\n---", [["title", "Only"]], "Only", ""],
  ])("%s", (_, text, rows, title, body) => {
    const front = splitFrontMatter(text);
    expect(front).toEqual({ body, html: table(rows as [string, string][]), title });
  });

  it.each([
    ["a rule, then text and a setext line", "---\nSome text\n---\n"],
    ["a rule, then a blank line", "---\n\ntitle: x\n---\n"],
    ["never closed", "---\ntitle: x\n\n# Heading\n"],
    ["not on the first line", "\n---\ntitle: x\n---\n"],
    ["a fence with more after it", "--- x\ntitle: x\n---\n"],
    ["a thematic break of four", "----\ntitle: x\n----\n"],
    ["closed only after too many lines", `---\ntitle: x\n${"a: b\n".repeat(600)}---\n`],
    ["TOML fence closed by YAML's", "+++\ntitle = 'x'\n---\n"],
  ])("leaves %s to Markdown", (_, text) => {
    expect(splitFrontMatter(text)).toBeNull();
  });
});
