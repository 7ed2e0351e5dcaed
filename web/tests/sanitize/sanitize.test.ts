import { describe, expect, it } from "vitest";
import { cleanInlineStyle } from "../../src/sanitize/content-styles";
import { sanitizeHtml } from "../../src/sanitize/sanitize";

describe("sanitizeHtml", () => {
  it.each([
    ["a style sheet", "<style>header{display:none}</style><p>x</p>", "<p>x</p>"],
    ["an SVG style sheet", "<svg><style>*{fill:red}</style></svg>", "<svg></svg>"],
    ["a form", '<form action="other.md"><input type="text"></form>', '<input type="text">'],
    ["a button's form action", '<button formaction="x.md">b</button>', "<button>b</button>"],
    [
      "a remote background",
      '<p style="color: red; background: url(https://x.example/?q)">t</p>',
      '<p style="color: red">t</p>',
    ],
    ["a style with nothing left", '<p style="background-image:url(a.png)">t</p>', "<p>t</p>"],
  ])("drops %s", (_what, html, expected) => {
    expect(sanitizeHtml(html)).toBe(expected);
  });

  it("keeps the inline styles text is laid out with", () => {
    const html = '<span style="height:1.2em;vertical-align:-0.25em;position:relative">x</span>';
    expect(sanitizeHtml(html)).toBe(html);
  });
});

describe("cleanInlineStyle", () => {
  it.each([
    ["color: red", "color: red"],
    ["background:URL( 'x' )", ""],
    ["color:red;background:u\\72l(x)", "color:red"],
    ["list-style: image-set('a.png' 1x); margin: 0", "margin: 0"],
    ["mask: cross-fade(url(a), url(b)); top: 0", "top: 0"],
    ['content: "a;url(x)"; color: blue', 'content: "a; color: blue'],
  ])("%s", (value, expected) => {
    expect(cleanInlineStyle(value)).toBe(expected);
  });
});
