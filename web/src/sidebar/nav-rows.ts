// The sidebar of a big book holds hundreds of file rows and, unfolded, thousands of heading rows.
// Each row costs its making and its layout, and in the moment a big book appears in a fresh window
// all of them together would make up much of that moment. So the sidebar shows its rows in order:
// a new list its first rows with the book and the rest after the window's next frames, and any
// change (unfolding every file, say) adds at most a share at once.

import { afterNextFrame } from "../util/next-frame";
import type { Folding } from "./nav-folding";

/** Rows a new list shows with the book: the top of the sidebar. */
export const FIRST_ROWS = 16;
/** Rows a change adds at once, and then after each of the window's frames. */
export const ROWS_PER_FRAME = 16;

interface Entry<H> {
  id: string;
  headings: readonly H[];
}

/** An entry in the rows shown, with those of its headings that are shown. */
export interface ShownEntry<E, H> {
  entry: E;
  headings: readonly H[];
}

const headingRows = <H>(entry: Entry<H>, folding: Folding): number =>
  folding[entry.id] ? 0 : entry.headings.length;

/** How many rows `entries` make: each file's own row, then its headings' rows unless folded. */
export function rowCount<H>(entries: readonly Entry<H>[], folding: Folding): number {
  let rows = 0;
  for (const entry of entries) rows += 1 + headingRows(entry, folding);
  return rows;
}

/** The entries of the first `limit` rows, each with those of its headings whose rows fit. */
export function firstRows<H, E extends Entry<H>>(
  entries: readonly E[],
  folding: Folding,
  limit: number,
): ShownEntry<E, H>[] {
  const shown: ShownEntry<E, H>[] = [];
  let left = limit;
  for (const entry of entries) {
    if (left <= 0) break;
    left -= 1;
    const headings = Math.min(left, headingRows(entry, folding));
    left -= headings;
    shown.push({
      entry,
      headings:
        headings === entry.headings.length ? entry.headings : entry.headings.slice(0, headings),
    });
  }
  return shown;
}

/** True when both lists name the same files in the same order (a reload of the same folder). */
export function sameFiles(a: readonly { id: string }[], b: readonly { id: string }[]): boolean {
  return a.length === b.length && a.every((entry, index) => entry.id === b[index]?.id);
}

/**
 * How many rows are shown. A new list starts with `first` rows; a change adds at most `step` rows
 * at once, and then `step` more after each of the window's frames until all are shown (each share
 * in a task of its own, so that it does not lengthen the frames of a book going in). Fewer rows
 * are shown at once. Reports every new count through `show`.
 */
export class RowGrowth {
  private rows = 0;
  private total = 0;
  private waiting = false;
  /** Counts stops, so that a wait begun before one does nothing when it ends. */
  private stops = 0;

  constructor(
    private readonly show: (rows: number) => void,
    private readonly first = FIRST_ROWS,
    private readonly step = ROWS_PER_FRAME,
    private readonly later: () => Promise<void> = afterNextFrame,
  ) {}

  /** Sets how many rows there are: fewer are shown at once, more a step at a time. */
  follow(total: number): void {
    if (total === this.total) return;
    this.total = total;
    this.set(Math.min(total, this.rows + this.step));
  }

  /** Starts again from no rows, for a list of other files. */
  restart(total: number): void {
    this.total = total;
    this.set(Math.min(total, this.first));
  }

  /** Stops growing (the sidebar goes away). */
  stop(): void {
    this.stops += 1;
    this.waiting = false;
  }

  private set(rows: number): void {
    if (rows !== this.rows) {
      this.rows = rows;
      this.show(rows);
    }
    if (this.rows >= this.total || this.waiting) return;
    this.waiting = true;
    const stops = this.stops;
    void this.later().then(() => {
      if (stops !== this.stops) return;
      this.waiting = false;
      this.set(Math.min(this.total, this.rows + this.step));
    });
  }
}
