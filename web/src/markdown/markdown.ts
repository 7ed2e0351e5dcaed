// The one place where the Markdown library is configured. Everything that parses Markdown
// (the page's renderer, a worker, the benchmarks) goes through this module, so that a change of
// options or a patch of the library's rules is made here once.
import { Lexer, Marked, Parser, Renderer, type Token } from "marked";
import { makeMarkedJitFriendly } from "./marked-jit";
import { readLongInlineAsPlain } from "./plain-inline";
import {
  appendFootnotes,
  documentationExtensions,
  mayUseDocumentationRules,
} from "./markdown-extensions";
import { cutLongBlocks, longBlockCutting } from "./long-blocks";
import { mayOutliveItsBlock } from "./raw-html";

/** GitHub-flavoured Markdown; a single line break inside a paragraph stays a plain line break. */
export const markdownOptions = { gfm: true, breaks: false } as const;

const markdown = new Marked(markdownOptions).use(longBlockCutting);
// Same output, but linear and compiled in WebKit's engine (its rules are shared by every instance).
makeMarkedJitFriendly(markdown);
readLongInlineAsPlain(Lexer);
// The same with the rules for documentation written for other tools, for the documents that may
// use them (see markdown-extensions.ts).
const documentation = new Marked(markdownOptions).use(...documentationExtensions, longBlockCutting);
const instanceFor = (source: string): Marked =>
  mayUseDocumentationRules(source) ? documentation : markdown;

// Inline content of headings, links and table cells goes through the library's standard
// renderer, not a file's own, so a link nested there is the library's plain anchor. The parser
// is built once: it owns its renderer and holds no state between calls.
const standardInline = new Parser({ ...documentation.defaults, renderer: new Renderer() });

/** Parses a whole document with a file's own renderer. */
export function parseMarkdown(source: string, renderer: Renderer): string {
  return instanceFor(source).parse(source, { renderer, async: false });
}

/** A document's HTML and where it may be cut into parts that are sanitised one at a time. */
export interface PartedHtml {
  html: string;
  /** Offsets in `html`, ascending, each where a part after the first begins. */
  cuts: number[];
}

/** Blocks whose markup begins with an element that only the body holds. */
const CUTTABLE_BLOCKS = new Set([
  "heading",
  "code",
  "table",
  "blockquote",
  "list",
  "paragraph",
  "hr",
]);

/**
 * Parses a whole document as `parseMarkdown` does, and notes where its HTML may be cut so that
 * each part, parsed and sanitised on its own, gives exactly what the whole gives there: before a
 * block that begins with a body element, as long as no raw HTML that may outlive its block came
 * before it (see raw-html.ts). The library's own markup closes every element it opens and escapes
 * all text, so the HTML parser is back at the body's top level with nothing open at such a cut.
 * Parts are at least `minPart` characters long.
 */
export function parseMarkdownInParts(
  source: string,
  renderer: Renderer,
  minPart: number,
): PartedHtml {
  const options = { ...instanceFor(source).defaults, renderer, async: false };
  const tokens = cutLongBlocks(Lexer.lex(source, options));
  appendFootnotes(tokens);
  const parser = new Parser(options);
  const cuts: number[] = [];
  let html = "";
  let cutting = true;
  let partStart = 0;
  for (let i = 0; i < tokens.length;) {
    // Consecutive top-level text tokens make one paragraph: they are parsed together.
    let end = i + 1;
    if (tokens[i]?.type === "text") while (tokens[end]?.type === "text") end += 1;
    const run = tokens.slice(i, end);
    const long = html.length > partStart && html.length - partStart >= minPart;
    if (cutting && long && CUTTABLE_BLOCKS.has(run[0]?.type ?? "")) {
      cuts.push(html.length);
      partStart = html.length;
    }
    if (cutting && run.some(mayOutliveItsBlock)) cutting = false;
    html += parser.parse(run);
    i = end;
  }
  // A frameset start tag is the one piece of markup that acts on whether anything came before it
  // in the document, so a part holding one could come out differently on its own.
  return { html, cuts: /<frameset/i.test(html) ? [] : cuts };
}

/** Renders inline tokens with the library's standard inline rules. */
export function renderInline(tokens: Token[]): string {
  return standardInline.parseInline(tokens);
}

/** The library's plain output with the same options, without our renderer: the speed floor. */
export function parsePlain(source: string): string {
  return markdown.parse(source, { async: false });
}

/** The tokens of a document, for tools that look at its structure (code blocks, headings). */
export function lexMarkdown(source: string): Token[] {
  return markdown.lexer(source);
}

export { Renderer };
