import { describe, expect, it } from "vitest";
import { BookText, bookTextOf } from "../../src/find/book-text";
import { nodeText } from "../../src/find/dom-text";
import { knownHtml } from "../../src/sanitize/lazy-html";
import { renderFile } from "../../src/render/render-files";

describe("BookText", () => {
  it("reads a file not shown yet without sanitising it, as the page reads its section", () => {
    const markdown = [
      "# Title &copy; 2024 &hellip;",
      "",
      "Prose with <kbd>Ctrl</kbd>+<kbd>F</kbd>, <span>raw</span> and <!-- a comment --> AT&T.",
      "",
      "```js",
      'const a = "<b>" && 1;',
      "```",
      "",
      "```",
      "plain & simple",
      "```",
      "",
      "<details><summary>More</summary>",
      "",
      "Hidden <script>alert(1)</script> text.",
      "",
      "</details>",
    ].join("\n");
    const file = renderFile({ name: "a.md", path: "/b/a.md", content: markdown });
    const text = new BookText([file]);
    const raw = text.raw(0);
    expect(knownHtml(file).sanitised).toBe(false);
    const section = document.createElement("section");
    section.innerHTML = file.html;
    expect(raw).toBe(nodeText(section).text);
    expect(raw).toContain('const a = "<b>" && 1;');
  });

  it("makes every file's text in slices, and shares it per book", async () => {
    const files = [{ html: "<p>one</p>" }, { html: "<p>two</p>" }, { html: "<p>three</p>" }];
    const text = bookTextOf(files);
    expect(bookTextOf(files)).toBe(text);
    text.raw(1);
    expect(await text.makeAll()).toBe(true);
    expect([0, 1, 2].map((index) => text.has(index))).toEqual([true, true, true]);
    expect(text.folded(2)).toBe("three");
  });
});
