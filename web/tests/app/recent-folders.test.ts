import { describe, expect, it } from "vitest";
import { storedRecent, withRecent, withoutRecent } from "../../src/app/recent-folders";

const ten = Array.from({ length: 10 }, (_, n) => `/f${n}`);

describe("recent folders", () => {
  it.each([
    ["puts a new folder first", ["/a", "/b"], "/c", ["/c", "/a", "/b"]],
    ["moves a known folder to the head", ["/a", "/b", "/c"], "/c", ["/c", "/a", "/b"]],
    ["drops the oldest past ten", ten, "/new", ["/new", ...ten.slice(0, 9)]],
    ["ignores an empty folder", ["/a"], "", ["/a"]],
  ])("%s", (_name, list, folder, expected) => {
    expect(withRecent(list, folder)).toEqual(expected);
  });

  it("forgets a folder", () => {
    expect(withoutRecent(["/a", "/b"], "/a")).toEqual(["/b"]);
  });

  it.each([
    [
      ["/a", 1, "", "/a", "/b"],
      ["/a", "/b"],
    ],
    [[...ten, "/eleventh"], ten],
    ["/a", []],
    [null, []],
  ])("keeps %j as %j", (value, expected) => {
    expect(storedRecent(value)).toEqual(expected);
  });
});
