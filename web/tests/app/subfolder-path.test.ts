import { describe, expect, it } from "vitest";
import { subfolderPath } from "../../src/app/subfolder-path";

describe("subfolderPath", () => {
  it.each([
    ["/home/a", "docs", "/home/a/docs"],
    ["/home/a/", "docs", "/home/a/docs"],
    ["/", "docs", "/docs"],
    ["C:\\Users\\a", "docs", "C:\\Users\\a\\docs"],
    ["C:\\", "docs", "C:\\docs"],
    ["C:/Users/a", "docs", "C:/Users/a/docs"],
  ])("%s + %s", (folder, name, path) => {
    expect(subfolderPath(folder, name)).toBe(path);
  });
});
