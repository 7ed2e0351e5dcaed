import { describe, expect, it } from "vitest";
import { draftMayHoldId, idNeedle } from "../../src/view/id-needles";

describe("id needles", () => {
  it.each([
    ["usage", "exact", 'id="usage"'],
    ["--usage", "suffix", '--usage"'],
    [`a"b&c\u00a0`, "exact", 'id="a&quot;b&amp;c&nbsp;"'],
    ["x<long>y", "exact", "long"],
  ] as const)("looks for %j (%s) in a file's HTML as %j", (id, match, needle) => {
    expect(idNeedle(id, match)).toBe(needle);
  });

  it.each([
    ['<h2 id="g--usage">', "g--usage", "exact", true],
    ["<a id='top'></a>", "top", "exact", true],
    ["<a ID = top>", "top", "exact", true],
    ['<a href="#top">top</a> <p id="topmost">', "top", "exact", false],
    ['<h2 id="g--usage">', "--usage", "suffix", true],
    ['<h2 id="g--usages">', "--usage", "suffix", false],
    ['<p title="--usage">', "--usage", "suffix", false],
    ['<h3 id="a&quot;b">', 'a"b', "exact", true],
  ] as const)("finds in the markup %j an id %j (%s): %s", (draft, id, match, found) => {
    expect(draftMayHoldId(draft, id, match)).toBe(found);
  });
});
