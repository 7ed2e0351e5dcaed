import { describe, expect, it } from "vitest";
import { folderNameOf } from "../../src/app/folder-name";

describe("folderNameOf", () => {
  it.each([
    ["C:\\docs\\guide\\", "guide"],
    ["/home/me/\u202Eevil", "[U+202E]evil"],
    ["/home/me/guide/", "guide"],
    ["C:\\docs\\guide", "guide"],
    ["C:/mixed\\seps/notes", "notes"],
    ["C:\\", "C:"],
    ["/", "/"],
    ["\\\\", "\\\\"],
    ["(取扱説明書)", "(取扱説明書)"],
    ["", ""],
  ])("names %j as %j", (folder, name) => {
    expect(folderNameOf(folder)).toBe(name);
  });
});
