import { describe, expect, it } from "vitest";
import { CodeBoxes, sanitiseWithBoxes, serialisedBox } from "../../src/sanitize/sanitizer-bypass";
import { highlightCode } from "../../src/markdown/highlight";
import { htmlParts } from "../../src/sanitize/lazy-html";
import { parseMarkdown } from "../../src/markdown/markdown";
import { renderFile } from "../../src/render/render-files";
import { createRenderer } from "../../src/markdown/renderer";
import { sanitizeHtml } from "../../src/sanitize/sanitize";
import { fileSlug } from "../../src/markdown/slug";
import { MARKDOWN_CASES, generateMarkdown } from "../markdown/fixtures/markdown-corpus";

/** The file's HTML the plain way: every box through the sanitiser with the rest. */
function sanitisedWhole(content: string): string {
  const renderer = createRenderer(fileSlug("f.md"), [], new Set());
  return sanitizeHtml(parseMarkdown(content, renderer));
}

const fence = (word: string, code: string) => "```" + word + "\n" + code + "\n```\n";

// Places where the parser builds a different tree around a box, and boxes it cannot vouch for.
const AWKWARD = [
  `<p>an open paragraph\n${fence("js", "let a = 1;")}`,
  `<textarea>\n\n${fence("py", "x = 1")}\nafter`,
  `<table><tr><td>\n\n${fence("", "SELECT 1;")}`,
  `<svg><g>\n\n${fence("css", "a { b: c }")}`,
  `- item\n\n  ${fence("sh", "echo \"q\" 'x' & < >").replace(/\n/g, "\n  ")}`,
  `> quote\n>\n> ${fence("", "a\u00a0b = \"q\" + 'x';").replace(/\n/g, "\n> ")}`,
  fence('we<ird"', "if (a < b) {}"),
  fence("c++", "int x = 0;\u0000"),
  `<div class="qm-code-wrap" data-qm-box="forged-0"></div>\n\n${fence("go", "package main")}`,
  fence("text", "&amp; stays &amp;amp; &#x27;"),
];

describe("code boxes past the sanitiser", () => {
  it.each(AWKWARD.map((content) => [content]))(
    "gives the same HTML as sanitising all: %j",
    (content) => {
      expect(renderFile({ name: "f.md", path: "/f.md", content }).html).toBe(
        `<a id="f--__file__" class="qm-file-anchor" aria-hidden="true"></a>${sanitisedWhole(content)}`,
      );
    },
  );

  it("gives the same HTML as sanitising all on the corpus and generated books", () => {
    const sources = [...MARKDOWN_CASES, generateMarkdown(7, 30_000), generateMarkdown(8, 30_000)];
    for (const content of sources) {
      const html = renderFile({ name: "f.md", path: "/f.md", content }).html;
      expect(html.slice(html.indexOf("</a>") + 4)).toBe(sanitisedWhole(content));
    }
  }, 30_000);

  it.each([
    ["boxes vouched for", ""],
    ["a box not vouched for", fence('we<ird"', "if (a < b) {}")],
  ])("gives the same HTML when a long file is sanitised part by part (%s)", (_, last) => {
    const steps = Array.from(
      { length: 60 },
      (_, i) => `## Step ${i}\n\nText ${i}.\n\n${fence(i % 2 ? "js" : "", `let a${i} = "${i}";`)}`,
    );
    const content = steps.join("\n") + last;
    const file = renderFile({ name: "f.md", path: "/f.md", content });
    expect(htmlParts(file).partCount).toBeGreaterThan(3);
    expect(file.html.slice(file.html.indexOf("</a>") + 4)).toBe(sanitisedWhole(content));
  });

  it("vouches only for boxes whose markup the text alone tells", () => {
    const code = `a\u00a0"b" 'c'`;
    expect(serialisedBox(highlightCode(code, "text"), code, "text")).toContain(`a&nbsp;"b" 'c'`);
    expect(serialisedBox(highlightCode("x", `a"b`), "x", `a"b`)).toBeNull();
    expect(serialisedBox(highlightCode("x\ry", "text"), "x\ry", "text")).toBeNull();
  });

  it.each([
    ["a whole file", [0, 1]],
    ["a part holding one of them", [1]],
  ])("keeps vouched boxes away from the sanitiser in %s", (_, held) => {
    const boxes = new CodeBoxes();
    const codes = [`print("a\u00a0b")`, "x = 2"];
    const standIns = codes.map((code) => boxes.standIn(highlightCode(code, "py"), code, "py"));
    const seen: string[] = [];
    const markup = (parts: string[]) => `<p>a</p>${held.map((i) => parts[i]).join("")}`;
    const html = sanitiseWithBoxes(markup(standIns), boxes.list(), (dirty) => {
      seen.push(dirty);
      return sanitizeHtml(dirty);
    });
    expect(seen).toHaveLength(1);
    expect(seen[0]).not.toContain("hljs");
    expect(html).toBe(sanitizeHtml(markup(codes.map((code) => highlightCode(code, "py")))));
  });

  it("falls back to sanitising everything when a stand-in does not come through once", () => {
    const boxes = new CodeBoxes();
    const box = highlightCode("x = 1", "py");
    const standIn = boxes.standIn(box, "x = 1", "py");
    const seen: string[] = [];
    const html = sanitiseWithBoxes(`<p>a</p>${standIn}`, boxes.list(), (dirty) => {
      seen.push(dirty);
      return dirty.includes("data-qm-box") ? "<p>a</p>" : sanitizeHtml(dirty);
    });
    expect(seen).toHaveLength(2);
    expect(seen[1]).toBe(`<p>a</p>${box}`);
    expect(html).toBe(sanitizeHtml(`<p>a</p>${box}`));
  });
});
