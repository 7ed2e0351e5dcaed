// Compares the page's rendering of real-world-shaped Markdown with cmark-gfm's (Debian's package,
// installed by scripts/install-deps.sh --test): the blocks, in order, with their text. Markup that
// is ours alone (heading anchors, code boxes, table wrappers) is left out of the comparison, and
// where the two dialects differ on purpose the difference is listed below as data.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { renderFile } from "../../src/render/render-files";

const dir = join(import.meta.dirname, "fixtures", "reference");
const names = readdirSync(dir).filter((name) => name.endsWith(".md"));

/**
 * Known differences between the dialects, by fixture: outline lines as cmark-gfm gives them, in a
 * row, and the lines the page gives in their place. They are the page's additions for
 * documentation written for other tools, which cmark-gfm reads as plain text.
 */
const DIALECT: Record<string, Array<{ reference: string[]; page: string[]; why: string }>> = {
  "extensions.md": [
    {
      reference: ["h1: Beyond GFM {#beyond}"],
      page: ["h1: Beyond GFM"],
      why: "{#id} after a heading sets its id",
    },
    {
      reference: ["blockquote", "p: [!TIP] Alerts are quotes to cmark-gfm."],
      page: ["p: ヒント", "p: Alerts are quotes to cmark-gfm."],
      why: "a quote that starts with [!TIP] is an alert with a title",
    },
    {
      reference: ["p: Inline $x^2$ math and a note[^1]."],
      page: ["p: Inline x^2 math and a note1."],
      why: "$…$ is math (its source until typeset) and [^1] a numbered footnote reference",
    },
    {
      reference: ["p: Term : Definition"],
      page: ["dl", "dt: Term", "dd: Definition", "p: Definition"],
      why: "a line starting with ': ' defines the line before it",
    },
    {
      reference: ["p: [^1]: The note."],
      page: ["ol", "li: The note. ↩", "p: The note. ↩"],
      why: "footnotes are listed at the end with a link back",
    },
  ],
};

const BLOCKS = "h1,h2,h3,h4,h5,h6,p,li,blockquote,pre,table,th,td,hr,ul,ol,dl,dt,dd";
const CONTAINERS = new Set(["BLOCKQUOTE", "TABLE", "UL", "OL", "DL"]);

/** The blocks of `html` in document order, each as "tag: text" (containers as their tag). */
function outline(html: string): string[] {
  const root = document.createElement("div");
  root.innerHTML = html;
  root.querySelectorAll(".qm-anchor, .qm-file-anchor, .qm-code-lang").forEach((e) => e.remove());
  // A hard break is a break in both, with or without a line feed after it.
  root.querySelectorAll("br").forEach((e) => e.replaceWith(" ⏎ "));
  return [...root.querySelectorAll(BLOCKS)].map((element) => {
    const tag = element.tagName;
    if (CONTAINERS.has(tag)) return tag.toLowerCase();
    const text =
      tag === "PRE"
        ? (element.textContent ?? "").replace(/\n+$/, "")
        : (element.textContent ?? "").replace(/\s+/g, " ").trim();
    const checkbox = element.querySelector(":scope > input[type=checkbox]");
    const box = checkbox ? (checkbox.hasAttribute("checked") ? "[x] " : "[ ] ") : "";
    return `${tag.toLowerCase()}: ${box}${text}`;
  });
}

function cmarkGfm(markdown: string): string {
  try {
    return execFileSync(
      "cmark-gfm",
      ["--unsafe", "-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist"],
      { input: markdown, encoding: "utf8" },
    );
  } catch (error) {
    throw new Error(`cmark-gfm is needed (scripts/install-deps.sh --test): ${String(error)}`);
  }
}

describe("rendering against cmark-gfm", () => {
  it("has fixtures", () => expect(names.length).toBeGreaterThan(0));

  it.each(names)("%s", (name) => {
    const markdown = readFileSync(join(dir, name), "utf8");
    const page = outline(renderFile({ name, path: `/docs/${name}`, content: markdown }).html);
    const reference = outline(cmarkGfm(markdown));
    for (const { reference: theirs, page: ours, why } of DIALECT[name] ?? []) {
      const at = reference.findIndex((_, i) =>
        theirs.every((line, k) => reference[i + k] === line),
      );
      expect(at, `the listed difference (${why}) still occurs`).toBeGreaterThanOrEqual(0);
      reference.splice(at, theirs.length, ...ours);
    }
    expect(page).toEqual(reference);
  });
});
