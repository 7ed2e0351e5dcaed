import { describe, expect, it } from "vitest";
import { allFolded, foldAll, initialFolding, withFolded } from "../../src/sidebar/nav-folding";

const one = [{ id: "a" }];
const three = [{ id: "a" }, { id: "b" }, { id: "c" }];

describe("sidebar folding", () => {
  it("folds every file of a list of several and none of a list of one", () => {
    expect(initialFolding(three)).toEqual({ a: true, b: true, c: true });
    expect(initialFolding(one)).toEqual({ a: false });
    expect(initialFolding([])).toEqual({});
  });

  it("unfolds all when all are folded, else folds all, keeping only the listed entries", () => {
    const folded = foldAll(three, { a: false, b: true, c: true, gone: false });
    expect(folded).toEqual({ a: true, b: true, c: true });
    expect(allFolded(three, folded)).toBe(true);
    expect(foldAll(three, folded)).toEqual({ a: false, b: false, c: false });
  });

  it("never counts an empty list as all folded", () => {
    expect(allFolded([], {})).toBe(false);
  });

  it("changes one entry in a new map", () => {
    const before = initialFolding(three);
    const after = withFolded(before, "b", false);
    expect(after).toEqual({ a: true, b: false, c: true });
    expect(before.b).toBe(true);
    expect(allFolded(three, after)).toBe(false);
  });
});
