// The text of every file of a book, whether its section is in the page or not, taken from the
// file's HTML a part at a time (a part is sanitised when first read, see lazy-html.ts) and kept,
// as read and folded for find (fold.ts). Making a 10 MiB book's text takes about a second, so
// nothing here makes more than one part at a time: callers spread the work over tasks.
import { toRaw } from "vue";
import { htmlParts } from "../render/lazy-html";
import { foldText } from "./fold";
import { htmlText } from "./html-text";
import { inSlices } from "./slices";

/** What the text needs of a file. */
export interface TextSource {
  html: string;
}

interface Made {
  raw: string;
  folded: string;
}

interface Making {
  next: number;
  raw: string[];
  folded: string[];
}

/** Joins folded parts: a part's text starts a block, so only a space at the seam can double. */
function joinFolded(parts: readonly string[]): string {
  let joined = "";
  for (const part of parts) {
    joined += joined.endsWith(" ") && part.startsWith(" ") ? part.slice(1) : part;
  }
  return joined;
}

/** The texts of one book's files, in book order. */
export class BookText {
  private readonly made: (Made | undefined)[];
  private readonly making = new Map<number, Making>();
  private allMade: Promise<boolean> | null = null;

  constructor(private readonly files: readonly TextSource[]) {
    this.made = new Array<Made | undefined>(files.length).fill(undefined);
  }

  get fileCount(): number {
    return this.files.length;
  }

  /** True once file `index`'s text is whole. */
  has(index: number): boolean {
    return this.made[index] !== undefined;
  }

  /** Makes the next part of file `index`'s text; true once the text is whole. */
  advance(index: number): boolean {
    if (this.made[index] !== undefined) return true;
    const file = this.files[index];
    if (file === undefined) return true;
    const parts = htmlParts(file);
    let making = this.making.get(index);
    if (making === undefined) {
      making = { next: 0, raw: [], folded: [] };
      this.making.set(index, making);
    }
    if (making.next < parts.partCount) {
      const raw = htmlText(parts.part(making.next));
      making.raw.push(raw);
      making.folded.push(foldText(raw));
      making.next += 1;
    }
    if (making.next < parts.partCount) return false;
    this.made[index] = { raw: making.raw.join(""), folded: joinFolded(making.folded) };
    this.making.delete(index);
    // Every part is sanitised now: reading the whole joins them and lets the draft go.
    void file.html;
    return true;
  }

  /** File `index`'s text as a reader reads it, made now where it is not made yet. */
  raw(index: number): string {
    while (!this.advance(index));
    return this.made[index]?.raw ?? "";
  }

  /** File `index`'s text folded for find, made now where it is not made yet. */
  folded(index: number): string {
    while (!this.advance(index));
    return this.made[index]?.folded ?? "";
  }

  /**
   * Makes every file's text, a slice per task (see slices.ts); resolves to true once all are
   * whole, or to false when `wanted` returned false first. Calls without `wanted` share one run.
   */
  makeAll(wanted?: () => boolean): Promise<boolean> {
    if (wanted === undefined) return (this.allMade ??= this.makeAll(() => true));
    let index = 0;
    return inSlices(() => {
      while (index < this.files.length && this.has(index)) index += 1;
      return index >= this.files.length || (this.advance(index) && index + 1 >= this.files.length);
    }, wanted);
  }
}

const books = new WeakMap<readonly TextSource[], BookText>();

/** The texts of the book whose files are `files`: one for find and copy alike. */
export function bookTextOf(files: readonly TextSource[]): BookText {
  const key = toRaw(files);
  let text = books.get(key);
  if (text === undefined) {
    text = new BookText(key);
    books.set(key, text);
  }
  return text;
}
