import { describe, expect, it } from "vitest";
import {
  LazyHtml,
  htmlParts,
  htmlStartsWith,
  knownHtml,
  withLazyHtml,
} from "../../src/sanitize/lazy-html";

/** A file whose draft is cut at `cuts`; each part is "cleaned" to upper case, and counted. */
function lazyFile(text = "<p>draft</p>", cuts: number[] = []) {
  const cleaned: string[] = [];
  let finished = 0;
  const clean = (part: string) => {
    cleaned.push(part);
    return part.toUpperCase();
  };
  const lazy = new LazyHtml(
    '<a id="a"></a>',
    { text, cuts, clean, finished: () => (finished += 1) },
    30,
  );
  const file = withLazyHtml({ name: "a.md" }, lazy);
  return { file, lazy, cleaned, finishedCount: () => finished };
}

describe("a file's HTML made on first read", () => {
  it.each([
    ["part of the head", "<a id", true],
    ["the whole head", '<a id="a"></a>', true],
    ["the head and the draft's start", '<a id="a"></a><p>dr', true],
    ["text the head does not start with", "<p>", false],
    ["text the draft does not go on with", '<a id="a"></a><p>x', false],
  ])("tells whether it starts with %s without making it", (_, prefix, expected) => {
    const { file, cleaned } = lazyFile();
    expect(htmlStartsWith(file, prefix)).toBe(expected);
    expect(cleaned).toEqual([]);
  });

  it("is the head followed by the made text, made once, and searched in the draft until then", () => {
    const { file, cleaned, finishedCount } = lazyFile();
    expect(knownHtml(file)).toEqual({ text: '<a id="a"></a><p>draft</p>', sanitised: false });
    expect(file.html).toBe('<a id="a"></a><P>DRAFT</P>');
    expect(file.html).toBe('<a id="a"></a><P>DRAFT</P>');
    expect(cleaned).toEqual(["<p>draft</p>"]);
    expect(finishedCount()).toBe(1);
    expect(knownHtml(file)).toEqual({ text: '<a id="a"></a><P>DRAFT</P>', sanitised: true });
    expect(htmlStartsWith(file, '<a id="a"></a><P>D')).toBe(true);
    expect(htmlStartsWith(file, '<a id="a"></a><p>d')).toBe(false);
  });

  it("makes a part at a time as parts are read, and the whole from the parts made so far", () => {
    const { file, lazy, cleaned, finishedCount } = lazyFile("<p>a</p><p>b</p><p>c</p>", [8, 16]);
    const parts = htmlParts(file);
    expect(parts.partCount).toBe(3);
    expect(parts.part(1)).toBe("<P>B</P>");
    expect(parts.part(0)).toBe('<a id="a"></a><P>A</P>');
    expect(parts.part(1)).toBe("<P>B</P>");
    expect(cleaned).toEqual(["<p>b</p>", "<p>a</p>"]);
    expect([lazy.begun, lazy.ready, finishedCount()]).toEqual([true, false, 0]);
    expect(file.html).toBe('<a id="a"></a><P>A</P><P>B</P><P>C</P>');
    expect(cleaned).toEqual(["<p>b</p>", "<p>a</p>", "<p>c</p>"]);
    expect(finishedCount()).toBe(1);
    // Once whole, the parts are read from the whole text.
    expect([0, 1, 2].map((index) => htmlParts(file).part(index))).toEqual([
      '<a id="a"></a><P>A</P>',
      "<P>B</P>",
      "<P>C</P>",
    ]);
    expect(cleaned).toHaveLength(3);
  });

  it("is one part when it is plain text", () => {
    const parts = htmlParts({ html: "<p>x</p>" });
    expect([parts.partCount, parts.part(0)]).toEqual([1, "<p>x</p>"]);
  });
});
