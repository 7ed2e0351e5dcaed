import { describe, expect, it } from "vitest";
import { claimHeadingId, fileAnchorId, fileSlug, slugify } from "../../src/markdown/slug";

describe("slugify", () => {
  it.each([
    ["Hello, World!", "hello-world"],
    ["1. はじめに", "1-はじめに"],
    ["C++ / C# の違い", "c-c-の違い"],
    ["API_v2 — 概要", "api_v2-概要"],
    ["ステップ・バイ・ステップ", "ステップバイステップ"],
    ["Open `config` **first**", "open-config-first"],
    ["A &amp; B", "a-amp-b"],
    ["_private_", "_private_"],
    ["__a__b__", "__a__b__"],
    ["!!!", "h"],
    ["", "h"],
    ["Cafe\u0301", "cafe"],
    ["Caf\u00e9", "café"],
    ["ＡＢＣ１２３", "ａｂｃ１２３"],
    ["①Ⅻ", "①ⅻ"],
    ["ラーメン", "ラーメン"],
    ["a\u3000b\u00a0c\u2003d\ufeffe\u205ff", "a-b-c-d-e-f"],
    ["\u3000 padded \t\n", "padded"],
    ["a -- b", "a-b"],
    ["-a-", "a"],
    ["a\u2014b", "ab"],
    ["𝐀 math 😀 emoji 𠮷", "𝐀-math-emoji-𠮷"],
    ["\u0130", "i"],
  ])("%j -> %j", (input, slug) => {
    expect(slugify(input)).toBe(slug);
  });

  it("converts any value to text first", () => {
    expect(slugify(42)).toBe("42");
    expect(slugify(null)).toBe("null");
  });
});

describe("fileSlug", () => {
  it.each([
    ["01_Guide.md", "01_guide"],
    ["My Notes.MD", "my-notes"],
    ["README.md", "readme"],
    ["x.Md", "x"],
    ["a.markdown", "amarkdown"],
    ["a.md.md", "amd"],
    ["はじめに.md", "はじめに"],
    [".md", "h"],
  ])("%j -> %j", (name, slug) => {
    expect(fileSlug(name)).toBe(slug);
  });

  it("names the file anchor", () => {
    expect(fileAnchorId(fileSlug("01_Guide.md"))).toBe("01_guide--__file__");
  });
});

describe("claimHeadingId", () => {
  const sequence = (texts: string[]) => {
    const used = new Set<string>();
    return texts.map((text) => claimHeadingId("guide", text, used));
  };

  it.each([
    [
      ["Install", "Install", "Install 2", "Install"],
      ["guide--install", "guide--install-2", "guide--install-2-2", "guide--install-3"],
    ],
    [
      ["Install 2", "Install", "Install"],
      ["guide--install-2", "guide--install", "guide--install-3"],
    ],
    [
      ["!!!", "???"],
      ["guide--h", "guide--h-2"],
    ],
    [["__file__"], ["guide--__file__"]],
  ])("%j -> %j", (texts, ids) => {
    expect(sequence(texts)).toEqual(ids);
  });

  it("numbers many equal headings with a few lookups each", () => {
    let lookups = 0;
    class CountingSet extends Set<string> {
      override has(value: string): boolean {
        lookups += 1;
        return super.has(value);
      }
    }
    const used = new CountingSet(["guide--a-5"]);
    const ids = Array.from({ length: 20_000 }, () => claimHeadingId("guide", "A", used));
    expect(ids.slice(0, 6)).toEqual([
      "guide--a",
      "guide--a-2",
      "guide--a-3",
      "guide--a-4",
      "guide--a-6",
      "guide--a-7",
    ]);
    expect(ids.at(-1)).toBe("guide--a-20001");
    expect(lookups).toBeLessThan(3 * 20_000);
  });
});
