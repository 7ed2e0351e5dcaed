import { describe, expect, it } from "vitest";
import { buildNav } from "../../src/sidebar/nav";
import { renderFile } from "../../src/render/render-files";

describe("buildNav", () => {
  it("lists every file with its headings of levels 1 to 3, in order", () => {
    const files = [
      renderFile({ name: "b.md", path: "/b.md", content: "# B\n#### deep\n### C\n###### deeper" }),
      renderFile({ name: "a.MD", path: "/a.MD", content: "no headings" }),
    ];
    const nav = buildNav(files);
    expect(nav).toEqual([
      {
        id: "b--__file__",
        name: "b.md",
        headings: [
          { id: "b--b", text: "B", level: 1 },
          { id: "b--c", text: "C", level: 3 },
        ],
      },
      { id: "a--__file__", name: "a.MD", headings: [] },
    ]);
    expect(nav[0]?.headings[0]).toBe(files[0]?.headings[0]);
    expect(buildNav([])).toEqual([]);
  });

  it("writes out bidirectional controls in names and headings", () => {
    const file = renderFile({
      name: "photo\u202Egpj.md",
      path: "/p.md",
      content: "# a\u2067b\u2069",
    });
    const [entry] = buildNav([file]);
    expect(entry?.name).toBe("photo[U+202E]gpj.md");
    expect(entry?.headings[0]?.text).toBe("a[U+2067]b[U+2069]");
    expect(file.headings[0]?.text).toBe("a\u2067b\u2069");
  });
});

describe("buildNav titles", () => {
  it.each([
    ["no headings", "---\ntitle: Named\n---\ntext", "Named"],
    ["a heading", "---\ntitle: Named\n---\n# Head", undefined],
    ["no metadata", "text", undefined],
  ])("a file with %s", (_, content, title) => {
    const [entry] = buildNav([renderFile({ name: "a.md", path: "/a.md", content })]);
    expect(entry?.title).toBe(title);
  });
});
