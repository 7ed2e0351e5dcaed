import { describe, expect, it } from "vitest";
import { LazyHtml, htmlStartsWith, knownHtml, withLazyHtml } from "../../src/render/lazy-html";

const lazyFile = (make: () => string) =>
  withLazyHtml({ name: "a.md" }, new LazyHtml('<a id="a"></a>', "<p>draft</p>", 30, make));

describe("a file's HTML made on first read", () => {
  it.each([
    ["part of the head", "<a id", true],
    ["the whole head", '<a id="a"></a>', true],
    ["the head and the draft's start", '<a id="a"></a><p>dr', true],
    ["text the head does not start with", "<p>", false],
    ["text the draft does not go on with", '<a id="a"></a><p>x', false],
  ])("tells whether it starts with %s without making it", (_, prefix, expected) => {
    let made = 0;
    const file = lazyFile(() => {
      made += 1;
      return "<p>clean</p>";
    });
    expect(htmlStartsWith(file, prefix)).toBe(expected);
    expect(made).toBe(0);
  });

  it("is the head followed by the made text, made once, and searched in the draft until then", () => {
    let made = 0;
    const file = lazyFile(() => {
      made += 1;
      return "<p>clean</p>";
    });
    expect(knownHtml(file)).toEqual({ text: '<a id="a"></a><p>draft</p>', sanitised: false });
    expect(file.html).toBe('<a id="a"></a><p>clean</p>');
    expect(file.html).toBe('<a id="a"></a><p>clean</p>');
    expect(made).toBe(1);
    expect(knownHtml(file)).toEqual({ text: '<a id="a"></a><p>clean</p>', sanitised: true });
    expect(htmlStartsWith(file, '<a id="a"></a><p>c')).toBe(true);
    expect(htmlStartsWith(file, '<a id="a"></a><p>d')).toBe(false);
  });
});
