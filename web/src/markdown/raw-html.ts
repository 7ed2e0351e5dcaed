// Which raw HTML in a Markdown block is sure to end with the block. A file's HTML is sanitised in
// parts cut between blocks (see `parseMarkdownInParts`); a part, parsed on its own, comes out as
// the whole would only if the HTML parser is back at the body's top level, with nothing open and
// no formatting to carry on, where the part begins.
//
// The library's own markup always is. Of raw HTML, some tags inside a block are too: an element
// that is neither special nor a formatting element is closed by the end tag of the block around
// it even when the document leaves it open, a void element has nothing to close, and a comment
// that ends where the tag ends holds nothing. Everything else (blocks of raw HTML, formatting
// elements such as <b> that the parser reopens in later blocks, comments left open, declarations)
// ends cutting for the rest of the file.
import type { Token } from "marked";

/** Phrasing elements that the end tag of any block around them closes. */
const CLOSED_BY_THEIR_BLOCK = new Set([
  "abbr",
  "bdi",
  "bdo",
  "cite",
  "data",
  "dfn",
  "ins",
  "kbd",
  "mark",
  "q",
  "samp",
  "span",
  "sub",
  "sup",
  "time",
  "var",
]);
const VOID = new Set(["br", "img", "wbr"]);

const START_TAG = /^<([a-zA-Z][\w-]*)[\s/>]/;
const END_TAG = /^<\/([a-zA-Z][\w:-]*)\s*>$/;
/** A whole comment: not closed early by "<!-->" or "<!--->", and no "--" before its end. */
const WHOLE_COMMENT = /^<!--(?!-?>)(?:(?!--)[^<])*-->$/;

/** Whether one raw HTML tag that the library found inside a block ends with that block. */
function endsWithItsBlock(tag: string): boolean {
  if (WHOLE_COMMENT.test(tag)) return true;
  const end = END_TAG.exec(tag)?.[1];
  if (end !== undefined) return CLOSED_BY_THEIR_BLOCK.has(end.toLowerCase());
  const start = START_TAG.exec(tag)?.[1]?.toLowerCase();
  return start !== undefined && (CLOSED_BY_THEIR_BLOCK.has(start) || VOID.has(start));
}

/**
 * Whether the token, or any token inside it, is raw HTML that may leave the HTML parser anywhere
 * but at the body's top level after the token's block.
 */
export function mayOutliveItsBlock(token: Token): boolean {
  if (token.type === "html") {
    const inline = (token as { block?: boolean }).block === false;
    return !inline || !endsWithItsBlock(token.raw);
  }
  // Raw HTML is written with "<": a token whose source has none holds none (most blocks).
  if (!token.raw.includes("<")) return false;
  const inner = token as {
    tokens?: Token[];
    items?: Token[];
    header?: { tokens: Token[] }[];
    rows?: { tokens: Token[] }[][];
  };
  const any = (tokens: readonly Token[] | undefined) => tokens?.some(mayOutliveItsBlock) ?? false;
  return (
    any(inner.tokens) ||
    any(inner.items) ||
    (inner.header?.some((cell) => any(cell.tokens)) ?? false) ||
    (inner.rows?.some((row) => row.some((cell) => any(cell.tokens))) ?? false)
  );
}
