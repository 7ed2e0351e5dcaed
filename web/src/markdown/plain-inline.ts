// The Markdown library's inline rules try each delimiter, bracket and backslash against the rest
// of its paragraph, so their cost grows faster than the paragraph: one of a few hundred thousand
// characters (a generated line, a minified blob, a file written to hang the viewer) held the render
// worker until it was given up, and the file became an error block. Text past a length no written
// paragraph reaches is therefore shown as it is written, escaped, and cut into runs that the page
// lays out one at a time (see block-runs.ts).
import type { Lexer, Token, Tokens } from "marked";
import { escapeHtml } from "../util/escape";
import { textRuns } from "./block-runs";

/** Inline text longer than this is shown as plain text. */
export const PLAIN_INLINE_CHARS = 20_000;

const PLAIN = Symbol("plain run");

/**
 * The inline tokens of `text` when it is past `PLAIN_INLINE_CHARS`: its runs of escaped text
 * (see `textRuns`), a token each; null for shorter text.
 */
export function plainInlineTokens(text: string): Token[] | null {
  if (text.length <= PLAIN_INLINE_CHARS) return null;
  const runs = textRuns(escapeHtml(text)).split(/(?=<span class=)/);
  return runs.map((run, index) => ({
    type: "text",
    raw: index === 0 ? text : "",
    text: run,
    escaped: true,
    [PLAIN]: true,
  }));
}

/**
 * `tokens` (a document's top-level tokens) with each paragraph shown as plain text in more than
 * one run replaced by a paragraph per run, in place: each is then a block of its own, which the
 * file's parts can be cut between and the page puts in a piece at a time.
 */
export function splitPlainParagraphs(tokens: Token[]): Token[] {
  for (let i = 0; i < tokens.length; i += 1) {
    const token = tokens[i] as Token;
    if (token.type !== "paragraph") continue;
    const runs = (token as Tokens.Paragraph).tokens;
    if (runs.length < 2 || !runs.every((run) => PLAIN in run)) continue;
    const paragraphs = runs.map((run, index) => ({
      ...(token as Tokens.Paragraph),
      raw: index === 0 ? token.raw : "",
      text: (run as Tokens.Text).text,
      tokens: [run],
    }));
    tokens.splice(i, 1, ...paragraphs);
    i += paragraphs.length - 1;
  }
  return tokens;
}

const PATCHED = Symbol.for("quillmere.plainInline");

/**
 * Makes `lexer` (the library's lexer class) read long inline text as plain text. Every inline
 * text goes through its `inlineTokens` (paragraphs, headings, table cells, list items), after
 * the block rules have joined a paragraph's lines.
 */
export function readLongInlineAsPlain(lexer: typeof Lexer): void {
  const proto = lexer.prototype as Lexer & { [PATCHED]?: true };
  if (proto[PATCHED]) return;
  const original = proto.inlineTokens;
  proto.inlineTokens = function (this: Lexer, src: string, tokens: Token[] = []): Token[] {
    const plain = plainInlineTokens(src);
    if (plain === null) return original.call(this, src, tokens);
    tokens.push(...plain);
    return tokens;
  };
  proto[PATCHED] = true;
}
