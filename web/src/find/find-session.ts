// One find over a book: the reader types, the matches in every file are counted once typing
// pauses (a slice per task: the texts of files not read yet are made on the way), the first match
// at or after the reader's place becomes the current one, and next and previous step through
// them all, across files, round the end of the book.
import { yieldTask } from "../util/yield-task";
import type { BookText } from "./book-text";
import { foldText } from "./fold";
import { countOccurrences } from "./occurrences";
import { inSlices } from "./slices";

/** Match `occurrence` (from 0) of file `file`. */
export interface MatchRef {
  file: number;
  occurrence: number;
}

/** What the find bar shows. */
export interface FindState {
  /** Matches in the book; null while they are counted (or nothing is looked for). */
  total: number | null;
  /** The current match, from 0; -1 when there is none. */
  current: number;
}

/** What a find needs of the page (see FindInPage). */
export interface FindPage {
  readerAt(query: string): MatchRef;
  show(query: string, current: MatchRef | null): void;
  go(query: string, current: MatchRef): boolean;
  clear(): void;
}

/** Counting starts once typing has paused this long. */
const TYPING_PAUSE_MS = 60;

export class FindSession {
  private query = "";
  private counts: number[] = [];
  /** Where each file's matches start in the book's numbering. */
  private firsts: number[] = [];
  private total: number | null = null;
  private current = -1;
  /** Steps asked for while counting, taken once it is done. */
  private steps = 0;
  /** A count started for an older query checks this. */
  private generation = 0;
  /** A warm-up started before the find was stopped checks this. */
  private opening = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** A move to the current match waiting for its task checks this. */
  private moves = 0;

  constructor(
    private readonly text: BookText,
    private readonly page: FindPage,
    private readonly report: (state: FindState) => void,
    private readonly pauseMs = TYPING_PAUSE_MS,
  ) {}

  /** Starts making the texts, so that the first count finds most of them made. */
  warmUp(): void {
    const opening = this.opening;
    void this.text.makeAll(() => opening === this.opening);
  }

  /** The reader typed `query`: it is counted once typing pauses. */
  setQuery(query: string): void {
    clearTimeout(this.timer);
    this.generation += 1;
    const folded = foldText(query);
    this.steps = 0;
    this.total = null;
    this.current = -1;
    if (folded.trim() === "") {
      this.query = "";
      this.page.clear();
      this.publish();
      return;
    }
    this.publish();
    const generation = this.generation;
    this.timer = setTimeout(() => void this.count(folded, generation), this.pauseMs);
  }

  /** Goes to the next match (`step` 1) or the previous one (-1), round the ends of the book. */
  step(step: 1 | -1): void {
    if (this.total === null) {
      if (this.query !== "" || this.timer !== undefined) this.steps += step;
      return;
    }
    if (this.total === 0) return;
    this.current = (this.current + step + this.total) % this.total;
    this.moves += 1;
    this.goToCurrent();
  }

  /** Stops counting and takes the marks away. */
  stop(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.generation += 1;
    this.opening += 1;
    this.page.clear();
  }

  private async count(query: string, generation: number): Promise<void> {
    this.timer = undefined;
    this.query = query;
    const counts: number[] = [];
    const files = this.text.fileCount;
    const done = await inSlices(
      () => {
        const index = counts.length;
        if (index < files) counts.push(countOccurrences(this.text.folded(index), query));
        return counts.length >= files;
      },
      () => generation === this.generation,
    );
    if (!done || generation !== this.generation) return;
    this.counts = counts;
    let total = 0;
    this.firsts = counts.map((count) => {
      total += count;
      return total - count;
    });
    this.total = total;
    if (total === 0) {
      this.page.show(query, null);
      this.publish();
      return;
    }
    const at = this.page.readerAt(query);
    const first = (this.firsts[at.file] ?? 0) + Math.min(at.occurrence, counts[at.file] ?? 0);
    this.current = (first + this.steps + total * Math.abs(this.steps)) % total;
    this.steps = 0;
    this.publish();
    // The count is shown first; going to the match (filling its file, say) waits for a task of
    // its own, unless the reader has stepped on meanwhile.
    const move = ++this.moves;
    await yieldTask();
    if (generation === this.generation && move === this.moves) {
      this.page.go(this.query, this.refOf(this.current));
    }
  }

  /**
   * The file and number within it of match `index` of the book: the last file whose matches start
   * at or before it (a file without matches starts where the next one does, so it is never that).
   */
  private refOf(index: number): MatchRef {
    let low = 0;
    let high = this.firsts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if ((this.firsts[middle] as number) <= index) low = middle;
      else high = middle - 1;
    }
    return { file: low, occurrence: index - (this.firsts[low] ?? 0) };
  }

  private goToCurrent(): void {
    this.page.go(this.query, this.refOf(this.current));
    this.publish();
  }

  private publish(): void {
    this.report({ total: this.total, current: this.current });
  }
}

/** What the find bar says of `state`: "3 / 17", "見つかりません", or nothing while counting. */
export function countLabel(state: FindState): string {
  if (state.total === null) return "";
  if (state.total === 0) return "見つかりません";
  return `${state.current + 1} / ${state.total}`;
}
