import { describe, expect, it } from "vitest";
import { BookText, bookTextOf } from "../../src/find/book-text";
import { LazyHtml, withLazyHtml } from "../../src/render/lazy-html";

/** A file whose HTML is made a part at a time ("cleaned" as it is), noting each part made. */
function partedFile(parts: string[], made: string[]) {
  const cuts: number[] = [];
  let end = 0;
  for (const part of parts.slice(0, -1)) cuts.push((end += part.length));
  const lazy = new LazyHtml(
    '<a id="f"></a>',
    {
      text: parts.join(""),
      cuts,
      clean: (part) => {
        made.push(part);
        return part;
      },
    },
    100,
  );
  return withLazyHtml({ name: "f.md" }, lazy);
}

describe("BookText", () => {
  it("makes a file's text a part of its HTML at a time, and keeps it", () => {
    const made: string[] = [];
    const text = new BookText([
      partedFile(["<h1>ＡＢＣ Title</h1>\n", "<p>second\npart </p>\n", "<p> third</p>"], made),
    ]);
    expect(text.advance(0)).toBe(false);
    expect(made).toEqual(["<h1>ＡＢＣ Title</h1>\n"]);
    expect(text.advance(0)).toBe(false);
    expect(text.advance(0)).toBe(true);
    expect(text.raw(0)).toBe("ＡＢＣ Title\nsecond\npart \n third");
    // Whitespace at the seams of parts collapses as it does in one piece.
    expect(text.folded(0)).toBe("abc title second part third");
    expect(made).toHaveLength(3);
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
