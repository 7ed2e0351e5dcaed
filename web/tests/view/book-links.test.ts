import { describe, expect, it } from "vitest";
import { linkAction, type LinkAction } from "../../src/view/book-links";

const files = [
  { name: "01_Guide.md", slug: "01_guide", fileId: "01_guide--__file__" },
  { name: "other.md", slug: "other", fileId: "other--__file__" },
  { name: "My Notes.MD", slug: "my-notes", fileId: "my-notes--__file__" },
];
// A stand-in with the traits that matter here: lower case, spaces to "-".
const slugify = (text: string) => text.trim().toLowerCase().replace(/\s+/g, "-");

describe("linkAction", () => {
  it.each<[string, boolean, LinkAction]>([
    ["https://example.org/a", false, { kind: "external", url: "https://example.org/a" }],
    ["HTTP://EXAMPLE.ORG", false, { kind: "external", url: "HTTP://EXAMPLE.ORG" }],
    ["example.org", true, { kind: "external", url: "example.org" }],
    ["#setup", false, { kind: "scroll", id: "setup" }],
    ["#1-はじめに", false, { kind: "scroll", id: "1-はじめに" }],
    ["#a%20b", false, { kind: "scroll", id: "a b" }],
    ["#%E6%97%A5%E6%9C%AC", false, { kind: "scroll", id: "日本" }],
    ["#100%", false, { kind: "scroll", id: "100%" }],
    ["other.md", false, { kind: "file", fileId: "other--__file__" }],
    ["./other.md", false, { kind: "file", fileId: "other--__file__" }],
    ["OTHER.MD", false, { kind: "file", fileId: "other--__file__" }],
    ["01_guide.Md", false, { kind: "file", fileId: "01_guide--__file__" }],
    ["My%20Notes.MD", false, { kind: "file", fileId: "my-notes--__file__" }],
    [
      "other.md#install",
      false,
      { kind: "file", fileId: "other--__file__", headingId: "other--install" },
    ],
    [
      "./other.md#Getting%20Started",
      false,
      { kind: "file", fileId: "other--__file__", headingId: "other--getting-started" },
    ],
    ["other.md#", false, { kind: "file", fileId: "other--__file__" }],
  ])("%j (marked external: %s)", (href, external, action) => {
    expect(linkAction(href, external, files, slugify)).toEqual(action);
  });

  it.each([
    "missing.md",
    "sub/other.md",
    "../other.md",
    "/other.md",
    "file:///C:/docs/other.md",
    "other.markdown",
    "image.png",
    "mailto:me@example.org",
    "javascript:alert(1)",
    "",
  ])("does nothing for %j", (href) => {
    expect(linkAction(href, false, files, slugify)).toEqual({ kind: "none" });
  });
});
