// A document's long blocks made into rows of smaller blocks of the same kind, wherever it is
// parsed: a long table into slices (table-slices.ts), a paragraph shown as plain text into a
// paragraph per run (plain-inline.ts). Each smaller block is one the file's parts can be cut
// before, so that the page sanitises and puts in a long block a piece at a time.
import type { MarkedExtension, Token } from "marked";
import { splitPlainParagraphs } from "./plain-inline";
import { sliceLongTables } from "./table-slices";

/** `tokens` (a document's top-level tokens) with its long blocks cut, in place. */
export function cutLongBlocks(tokens: Token[]): Token[] {
  return splitPlainParagraphs(sliceLongTables(tokens));
}

/** Has the library cut long blocks wherever it parses a whole document at once. */
export const longBlockCutting: MarkedExtension = { hooks: { processAllTokens: cutLongBlocks } };
