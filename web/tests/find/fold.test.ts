import { describe, expect, it } from "vitest";
import { foldText, foldWithMap } from "../../src/find/fold";

describe("foldText", () => {
  it.each([
    ["full-width Latin", "ＡＢＣ１２３", "abc123"],
    ["upper case", "Quill MERE", "quill mere"],
    ["half-width kana with voicing marks", "ｶﾞｲﾄﾞ ﾊﾟｽ", "ガイド パス"],
    ["Japanese as it is", "日本語のテキスト、です。", "日本語のテキスト、です。"],
    ["compatibility characters", "㍻ ﬁle №", "平成 file no"],
    ["final sigma like any sigma", "ΟΔΟΣ", "οδοσ"],
    ["whitespace runs, ideographic and no-break spaces", "a \n\t b\u3000c\u00a0d", "a b c d"],
  ])("%s", (_case, text, folded) => {
    expect(foldText(text)).toBe(folded);
  });
});

describe("foldWithMap", () => {
  it("folds exactly as foldText does, over text that composes, expands and collapses", () => {
    const samples = [
      "ＡＢＣ abc Ａbc",
      "ｶﾞｷﾞｸﾞ ｹﾞｺﾞ",
      "e\u0301te\u0301 A\u030a",
      "ΟΔΟΣ Σ σς",
      "㍻ ﬁle ㌔",
      "𝐀𝐁c",
      "a  \n b\u3000\u3000c \u00a8x",
      "İstanbul",
      "漢字かなカナ、。ー",
    ];
    for (const sample of samples) expect(foldWithMap(sample).text, sample).toBe(foldText(sample));
  });

  it.each([
    // text, folded character, its original characters
    ["xｶﾞy", "ガ", "ｶﾞ"],
    ["xe\u0301y", "é", "e\u0301"],
    ["x㍻y", "成", "㍻"],
    ["x𝐀y", "a", "𝐀"],
    ["x \n\t y", " ", " \n\t "],
    ["ＸＹ", "y", "Ｙ"],
  ])("maps each folded character of %j back to what it came from", (text, char, from) => {
    const folded = foldWithMap(text);
    const at = folded.text.indexOf(char);
    expect(text.slice(folded.starts[at], folded.ends[at])).toBe(from);
  });
});
