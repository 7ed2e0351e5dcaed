// A rendered file's HTML, sanitised when it is first read. Sanitising is the costliest step of
// rendering left on the page's thread (the sanitiser needs the page's DOM), yet the book view
// puts only the files near the view in the page. So a book is shown as soon as its files are
// parsed, and each file is sanitised as it goes in, a part at a time where the view puts it in so
// (a long file sanitised in one go would hold the page for a noticeable moment), or whole when
// anything else reads its
// `html`. Nothing unsanitised ever reaches the page: the only ways to the markup are the property
// and the parts, and they answer with sanitised text.
import { markRaw } from "vue";

/** A file's markup before sanitising, in parts that can be sanitised one at a time. */
export interface HtmlDraft {
  /** The markup after the head. */
  text: string;
  /** Where parts after the first begin in `text`, ascending (see `parseMarkdownInParts`). */
  cuts: readonly number[];
  /** Sanitises one part of `text`. */
  clean(part: string): string;
  /** Called once, when every part has been sanitised. */
  finished?(): void;
  /**
   * The markup of the code box whose stand-in in `text` carries `id` (its data-qm-box value), as
   * far as it is made (its code at least), or null when `id` is no box of this draft: for reading
   * the draft's text without sanitising it.
   */
  box?(id: string): string | null;
}

/** A file's markup as far as it is known without sanitising more (see `LazyHtml.known`). */
export interface KnownHtml {
  text: string;
  sanitised: boolean;
  /** Before sanitising: the markup of the code boxes that `text` holds stand-ins for. */
  box?: (id: string) => string | null;
}

/** A file's sanitised HTML as a row of parts that join to the whole. */
export interface HtmlParts {
  /** How many parts there are. */
  readonly partCount: number;
  /** Part `index`, made on first read where it is not made yet. */
  part(index: number): string;
}

/** The text of `html` for a file, sanitised on first use, a part at a time where it is read so. */
export class LazyHtml implements HtmlParts {
  private text: string | undefined;
  private draft: HtmlDraft | undefined;
  /** Each part once sanitised, the head in the first; only until the whole text is made. */
  private parts: (string | undefined)[];
  /** Where each part ends in the whole text, once it is made. */
  private ends: number[] = [];

  /**
   * The finished text is `head` followed by the sanitised draft; `size` is the expected length of
   * the whole. The head is kept apart: the engine keeps a joined string as its two parts until
   * something reads it, and checking the start of a joined draft copied the whole file's markup.
   */
  constructor(
    readonly head: string,
    draft: HtmlDraft,
    readonly size: number,
  ) {
    this.draft = draft;
    this.parts = new Array<string | undefined>(draft.cuts.length + 1).fill(undefined);
    // The page's store makes the files it holds reactive; this must stay a plain object, or
    // reading it inside a computed value would make that value depend on the sanitising.
    markRaw(this);
  }

  /** The sanitised HTML, made on the first call from the parts made so far and the rest. */
  get value(): string {
    if (this.text === undefined) {
      const parts = this.parts.map((_part, index) => this.part(index));
      let end = 0;
      this.ends = parts.map((part) => (end += part.length));
      this.text = parts.join("");
      this.parts = [];
      const finished = this.draft?.finished;
      this.draft = undefined;
      finished?.();
    }
    return this.text;
  }

  /** True once the sanitised HTML has been made whole. */
  get ready(): boolean {
    return this.text !== undefined;
  }

  /** True once any of the sanitised HTML has been made. */
  get begun(): boolean {
    return this.text !== undefined || this.parts[0] !== undefined;
  }

  /** How many parts the sanitised HTML is made in. */
  get partCount(): number {
    return this.text !== undefined ? this.ends.length : this.parts.length;
  }

  /** Part `index` of the sanitised HTML (the first starts with the head), made on first read. */
  part(index: number): string {
    if (this.text !== undefined)
      return this.text.slice(this.ends[index - 1] ?? 0, this.ends[index]);
    const made = this.parts[index];
    if (made !== undefined) return made;
    const draft = this.draft as HtmlDraft;
    const text = draft.text.slice(draft.cuts[index - 1] ?? 0, draft.cuts[index]);
    const part = (index === 0 ? this.head : "") + draft.clean(text);
    this.parts[index] = part;
    return part;
  }

  /**
   * The markup as far as it is known without sanitising more: the sanitised HTML once it is made,
   * else the head and the draft, which may still hold what the sanitiser removes and writes some
   * things differently.
   */
  get known(): KnownHtml {
    if (this.text !== undefined) return { text: this.text, sanitised: true };
    const draft = this.draft as HtmlDraft;
    const box = draft.box?.bind(draft);
    return { text: this.head + draft.text, sanitised: false, ...(box ? { box } : {}) };
  }

  /** Whether the finished text starts with `prefix`, without sanitising anything. */
  startsWith(prefix: string): boolean {
    if (this.text !== undefined) return this.text.startsWith(prefix);
    const draft = this.draft?.text ?? "";
    return prefix.length <= this.head.length
      ? this.head.startsWith(prefix)
      : prefix.startsWith(this.head) && draft.startsWith(prefix.slice(this.head.length));
  }
}

const LAZY = Symbol("lazy html");

/** `target` with an `html` property that reads `lazy`. */
export function withLazyHtml<T extends object>(target: T, lazy: LazyHtml): T & { html: string } {
  Object.defineProperty(target, "html", {
    get: () => lazy.value,
    enumerable: true,
    configurable: true,
  });
  Object.defineProperty(target, LAZY, { value: lazy });
  return target as T & { html: string };
}

const lazyOf = (file: object): LazyHtml | undefined => (file as { [LAZY]?: LazyHtml })[LAZY];

/** The length of `file.html`, without sanitising it: estimated while it is not made yet. */
export function htmlSize(file: { html: string }): number {
  const lazy = lazyOf(file);
  return lazy !== undefined && !lazy.ready ? lazy.size : file.html.length;
}

/** `file.html` as far as it is known without sanitising it (see `LazyHtml.known`). */
export function knownHtml(file: { html: string }): KnownHtml {
  return lazyOf(file)?.known ?? { text: file.html, sanitised: true };
}

/**
 * The sanitised HTML of `file` in parts: those of its lazy HTML, each made as it is read, or its
 * whole `html` as the one part.
 */
export function htmlParts(file: { html: string }): HtmlParts {
  return lazyOf(file) ?? { partCount: 1, part: () => file.html };
}

/** Whether `file.html` starts with `prefix`, without sanitising it. */
export function htmlStartsWith(file: { html: string }, prefix: string): boolean {
  return lazyOf(file)?.startsWith(prefix) ?? file.html.startsWith(prefix);
}
