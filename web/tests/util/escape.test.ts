import { describe, expect, it } from "vitest";
import { escapeHtml } from "../../src/util/escape";

describe("escapeHtml", () => {
  it.each([
    [
      `<a href="x" title='y'>&amp;</a>`,
      "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;",
    ],
    ["plain ひらがな", "plain ひらがな"],
    [null, ""],
    [undefined, ""],
    [0, "0"],
    [false, "false"],
  ])("%j -> %j", (value, escaped) => {
    expect(escapeHtml(value)).toBe(escaped);
  });
});
