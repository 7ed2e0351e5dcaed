// A table of thousands of rows is one element: the page sanitised it in one go and the engine laid
// out all its rows before drawing anything, seconds of the page's thread. So such a table is made
// as a row of tables of `SLICE_ROWS` rows each, the header on the first: each is a block of its
// own, which the file's parts can be cut between (sanitised one at a time) and which the engine
// skips while it is away from the view (the stylesheet's `content-visibility: auto`). The slices
// lay their columns out at equal widths across the book's width, so that they line up.
import type { Token, Tokens } from "marked";

/** A long table is cut into slices of this many rows. */
export const SLICE_ROWS = 200;

/** Which slice of a long table a table token is. */
export type TableSlice = "first" | "more";

const SLICE = Symbol("table slice");
type SlicedTable = Tokens.Table & { [SLICE]?: TableSlice };

/** Which slice of a long table `token` is; undefined for a table that was not cut. */
export function tableSliceOf(token: Tokens.Table): TableSlice | undefined {
  return (token as SlicedTable)[SLICE];
}

/**
 * `tokens` (a document's top-level tokens) with each table of more than `SLICE_ROWS` rows
 * replaced by its slices, in place; the raw Markdown of a table stays on its first slice.
 */
export function sliceLongTables(tokens: Token[]): Token[] {
  for (let i = 0; i < tokens.length; i += 1) {
    const token = tokens[i] as Token;
    if (token.type !== "table") continue;
    const table = token as Tokens.Table;
    if (table.rows.length <= SLICE_ROWS) continue;
    const slices: SlicedTable[] = [];
    for (let start = 0; start < table.rows.length; start += SLICE_ROWS) {
      slices.push({
        ...table,
        raw: start === 0 ? table.raw : "",
        rows: table.rows.slice(start, start + SLICE_ROWS),
        [SLICE]: start === 0 ? "first" : "more",
      });
    }
    tokens.splice(i, 1, ...slices);
    i += slices.length - 1;
  }
  return tokens;
}

/** A table's box from its rendered header cells and rows; a slice after the first has no header. */
export function tableBox(token: Tokens.Table, headerCells: string, rows: string): string {
  const slice = tableSliceOf(token);
  const wrap = slice === undefined ? "qm-table-wrap" : "qm-table-wrap qm-table-slice";
  const head = slice === "more" ? "" : `<thead><tr>${headerCells}</tr>\n</thead>`;
  return (
    `<div class="${wrap}"><table class="qm-table">${head}` +
    `<tbody>${rows}</tbody></table></div>\n`
  );
}
