import { describe, expect, it } from "vitest";
import { MAX_LIST_INDENT, MAX_NESTING, limitNesting } from "../../src/markdown/nesting-limit";
import { parseFile } from "../../src/render/parse-file";

const deep = MAX_NESTING;

describe("limitNesting", () => {
  it.each([
    ["quotes at the limit", `${">".repeat(deep)} x`, `${">".repeat(deep)} x`],
    ["quotes past it", `${">".repeat(deep + 3)} x`, `${">".repeat(deep)}\\>>> x`],
    ["spaced quotes past it", `${"> ".repeat(deep + 1)}x`, `${"> ".repeat(deep)}\\> x`],
    ["bullets past it", `${"- ".repeat(deep + 2)}x`, `${"- ".repeat(deep)}\\- - x`],
    ["numbers past it", `${"1. ".repeat(deep + 1)}x`, `${"1. ".repeat(deep)}\\1. x`],
    ["mixed past it", `${"> - ".repeat(deep / 2 + 1)}x`, `${"> - ".repeat(deep / 2)}\\> - x`],
    ["a rule of dashes", "-".repeat(deep * 3), "-".repeat(deep * 3)],
    ["a rule of spaced stars", "* ".repeat(deep * 2), "* ".repeat(deep * 2)],
    ["a deep item", `${" ".repeat(MAX_LIST_INDENT + 9)}- x`, `${" ".repeat(MAX_LIST_INDENT)}- x`],
    [
      "deep code",
      `${" ".repeat(MAX_LIST_INDENT + 9)}x = 1`,
      `${" ".repeat(MAX_LIST_INDENT + 9)}x = 1`,
    ],
  ])("%s", (_what, source, expected) => {
    expect(limitNesting(`a\n${source}\nb`)).toBe(`a\n${expected}\nb`);
  });

  it("leaves ordinary text as the same string", () => {
    const text = "# T\n\n> quote\n\n- a\n  - b\n\n```\n>>> x\n```\n";
    expect(limitNesting(text)).toBe(text);
  });

  it.each([
    ["quotes", `${">".repeat(100_000)} deep`],
    ["bullets", `${"- ".repeat(100_000)}deep`],
    [
      "indented items",
      Array.from({ length: 1_000 }, (_, i) => `${" ".repeat(2 * i)}- x`).join("\n"),
    ],
  ])("lets the parser take %s nested past any stack, the rest as text", (_what, source) => {
    const parsed = parseFile("deep.md", source, "later");
    expect(parsed.html).toContain(source.includes("deep") ? "deep" : "x");
  });
});
