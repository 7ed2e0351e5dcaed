// The text of every file of a book, whether its section is in the page or not, taken from the
// file's HTML and kept, as read and folded for find (fold.ts). A file not shown yet is read in its
// markup before sanitising (sanitising the whole of a big book costs far more; the text is the
// same, see html-text.ts). Making a big book's texts at once would hold the page, so nothing here
// makes more than one file's at a time: callers spread the work over tasks.
import { toRaw } from "vue";
import { knownHtml } from "../sanitize/lazy-html";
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

/** The texts of one book's files, in book order. */
export class BookText {
  private readonly made: (Made | undefined)[];
  private allMade: Promise<boolean> | null = null;

  constructor(private readonly files: readonly TextSource[]) {
    this.made = new Array<Made | undefined>(files.length).fill(undefined);
  }

  get fileCount(): number {
    return this.files.length;
  }

  /** True once file `index`'s text is made. */
  has(index: number): boolean {
    return this.made[index] !== undefined;
  }

  /** File `index`'s text as a reader reads it, made now where it is not made yet. */
  raw(index: number): string {
    return this.make(index)?.raw ?? "";
  }

  /** File `index`'s text folded for find, made now where it is not made yet. */
  folded(index: number): string {
    return this.make(index)?.folded ?? "";
  }

  /**
   * Makes every file's text, one file at a step and a slice of steps per task (see slices.ts);
   * resolves to true once all are made, or to false when `wanted` returned false first. Calls
   * without `wanted` share one run.
   */
  makeAll(wanted?: () => boolean): Promise<boolean> {
    if (wanted === undefined) return (this.allMade ??= this.makeAll(() => true));
    let index = 0;
    return inSlices(() => {
      while (index < this.files.length && this.has(index)) index += 1;
      this.make(index);
      return index + 1 >= this.files.length;
    }, wanted);
  }

  /** File `index`'s texts (the largest file's take some milliseconds); undefined for no file. */
  private make(index: number): Made | undefined {
    const file = this.files[index];
    if (file === undefined || this.made[index] !== undefined) return this.made[index];
    const known = knownHtml(file);
    const raw = htmlText(known.text, known.box);
    const made = { raw, folded: foldText(raw) };
    this.made[index] = made;
    return made;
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
