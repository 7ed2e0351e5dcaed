// The one place where the Markdown library is configured. Everything that parses Markdown
// (the page's renderer, a worker, the benchmarks) goes through this module, so that a change of
// options or a patch of the library's rules is made here once.
import { Marked, Parser, Renderer, type Token } from "marked";
import { makeMarkedJitFriendly } from "./marked-jit";

/** GitHub-flavoured Markdown; a single line break inside a paragraph stays a plain line break. */
export const markdownOptions = { gfm: true, breaks: false } as const;

const markdown = new Marked(markdownOptions);
// Same output, but linear and compiled in WebKit's engine (its rules are shared by every instance).
makeMarkedJitFriendly(markdown);

// Inline content of headings, links and table cells goes through the library's standard
// renderer, not a file's own, so a link nested there is the library's plain anchor. The parser
// is built once: it owns its renderer and holds no state between calls.
const standardInline = new Parser({ ...markdown.defaults, renderer: new Renderer() });

/** Parses a whole document with a file's own renderer. */
export function parseMarkdown(source: string, renderer: Renderer): string {
  return markdown.parse(source, { renderer, async: false });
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
