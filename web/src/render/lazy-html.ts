// A rendered file's HTML, sanitised when it is first read. Sanitising is the costliest step of
// rendering left on the page's thread (the sanitiser needs the page's DOM), yet the book view
// puts only the files near the view in the page. So a book is shown as soon as its files are
// parsed, and each file is sanitised when it first goes in (or when anything else reads its
// `html`). Nothing unsanitised ever reaches the page: the only way to the markup is the property,
// and it answers with the sanitised text.
import { markRaw } from "vue";

/** The text of `html` for a file, sanitised on first use. */
export class LazyHtml {
  private text: string | undefined;
  private draft: string;
  private make: (() => string) | undefined;

  /**
   * The finished text is `head` followed by what `make` returns; `draft` is the markup after
   * `head` before sanitising (for searches only) and `size` the expected length of the whole.
   * The head is kept apart: the engine keeps a joined string as its two parts until something
   * reads it, and checking the start of a joined draft copied the whole file's markup.
   */
  constructor(
    readonly head: string,
    draft: string,
    readonly size: number,
    make: () => string,
  ) {
    this.draft = draft;
    this.make = make;
    // The page's store makes the files it holds reactive; this must stay a plain object, or
    // reading it inside a computed value would make that value depend on the sanitising.
    markRaw(this);
  }

  /** The sanitised HTML, made on the first call. */
  get value(): string {
    if (this.text === undefined) {
      this.text = this.head + (this.make as () => string)();
      this.make = undefined;
      this.draft = "";
    }
    return this.text;
  }

  /** True once the sanitised HTML has been made. */
  get ready(): boolean {
    return this.text !== undefined;
  }

  /**
   * The markup as far as it is known without sanitising: the sanitised HTML once it is made, else
   * the head and the draft, which may still hold what the sanitiser removes and writes some
   * things differently.
   */
  get known(): { text: string; sanitised: boolean } {
    return this.text !== undefined
      ? { text: this.text, sanitised: true }
      : { text: this.head + this.draft, sanitised: false };
  }

  /** Whether the finished text starts with `prefix`, without sanitising anything. */
  startsWith(prefix: string): boolean {
    if (this.text !== undefined) return this.text.startsWith(prefix);
    return prefix.length <= this.head.length
      ? this.head.startsWith(prefix)
      : prefix.startsWith(this.head) && this.draft.startsWith(prefix.slice(this.head.length));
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
export function knownHtml(file: { html: string }): { text: string; sanitised: boolean } {
  return lazyOf(file)?.known ?? { text: file.html, sanitised: true };
}

/** Whether `file.html` starts with `prefix`, without sanitising it. */
export function htmlStartsWith(file: { html: string }, prefix: string): boolean {
  return lazyOf(file)?.startsWith(prefix) ?? file.html.startsWith(prefix);
}
