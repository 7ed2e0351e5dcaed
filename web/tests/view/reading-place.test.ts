import { describe, expect, it } from "vitest";
import { storedPlace } from "../../src/view/reading-place";

describe("storedPlace", () => {
  it("keeps a well-formed place, offset rounded", () => {
    expect(storedPlace({ folder: "/d", id: "01-a--__file__", offset: 70.6 })).toEqual({
      folder: "/d",
      id: "01-a--__file__",
      offset: 71,
    });
  });

  it.each([
    ["nothing", null],
    ["a list", [1]],
    ["no folder", { id: "a--b", offset: 0 }],
    ["an empty folder", { folder: "", id: "a--b", offset: 0 }],
    ["an id the book never makes", { folder: "/d", id: "plain", offset: 0 }],
    ["an id with spaces", { folder: "/d", id: "a-- b", offset: 0 }],
    ["an offset as text", { folder: "/d", id: "a--b", offset: "5" }],
    ["an endless offset", { folder: "/d", id: "a--b", offset: Infinity }],
    ["an offset far beyond any view", { folder: "/d", id: "a--b", offset: 1e9 }],
  ])("gives no place for %s", (_name, value) => {
    expect(storedPlace(value)).toBeNull();
  });
});
