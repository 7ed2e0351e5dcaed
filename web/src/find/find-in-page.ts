// The page's side of find: marks the matches in the sections near the view (the CSS Custom
// Highlight API paints them without touching the book's nodes), follows the sections as they are
// filled and emptied, tells where the reader is, and has the document view bring a match into
// view. A match is known by its file and its number within the file, as the file's text counts
// it; in the section of a filled file it is the same match (see text-rules.ts).
import { EMPTY_MARK } from "../view/book-sections";
import type { FindPage, MatchRef } from "./find-session";
import { SectionTexts } from "./section-text";
import { CODE_COPY_CLASS } from "./text-rules";

/** Finds what is to be shown in a filled section: a match's range, say. */
export type Locate = (section: HTMLElement) => Range | Element | null;

/** What find needs of the document view. */
export interface BookView {
  /** The scrolling book element, once it is in the page. */
  element(): HTMLElement | null;
  /**
   * Fills file `fileIndex` until `locate`, called with its section, finds what it looks for, and
   * moves the view so that it is at the top of the view; false when `locate` found nothing.
   */
  reveal(fileIndex: number, locate: Locate): boolean;
}

/** The names the stylesheet paints the matches and the current match by. */
const MATCH_HIGHLIGHT = "qm-find";
const CURRENT_HIGHLIGHT = "qm-find-current";

/** Sections within this much of the view (a share of its height) have their matches marked. */
const MARK_REACH = 1;

function registry(): HighlightRegistry | null {
  const css = typeof CSS === "undefined" ? undefined : CSS;
  return css?.highlights !== undefined && typeof Highlight === "function" ? css.highlights : null;
}

function sectionOf(node: Node): Element | null {
  const element = node.nodeType === 1 ? (node as Element) : node.parentElement;
  return element?.closest(".qm-file") ?? null;
}

/** Whether a change only put code copy buttons in (they hold no text of the book). */
function onlyButtons(record: MutationRecord): boolean {
  return (
    record.removedNodes.length === 0 &&
    Array.from(record.addedNodes).every(
      (node) => node.nodeType === 1 && (node as Element).classList.contains(CODE_COPY_CLASS),
    )
  );
}

export class FindInPage implements FindPage {
  private readonly texts = new SectionTexts();
  private query = "";
  private current: MatchRef | null = null;
  private observer: MutationObserver | null = null;
  private followed: HTMLElement | null = null;
  private frame = 0;

  constructor(private readonly view: BookView) {}

  /** The files' sections, in book order. */
  sections(): HTMLElement[] {
    const article = this.view.element()?.querySelector(".qm-book-inner");
    return article ? (Array.from(article.children) as HTMLElement[]) : [];
  }

  /**
   * Where the reader is: the file at the top of the view and the first of its matches of `query`
   * not above the view (its number of matches when all are; 0 when its section is empty).
   */
  readerAt(query: string): MatchRef {
    const container = this.view.element();
    if (!container) return { file: 0, occurrence: 0 };
    const top = container.getBoundingClientRect().top;
    const sections = this.sections();
    const file = Math.max(
      0,
      sections.findIndex((section) => section.getBoundingClientRect().bottom > top),
    );
    const section = sections[file];
    if (!section || section.hasAttribute(EMPTY_MARK)) return { file, occurrence: 0 };
    const ranges = this.texts.matches(section, query);
    const below = ranges.findIndex((range) => range.getBoundingClientRect().bottom > top);
    return { file, occurrence: below === -1 ? ranges.length : below };
  }

  /** Marks the matches of `query` (folded) near the view, `current` apart, and keeps them marked. */
  show(query: string, current: MatchRef | null): void {
    if (query !== this.query) this.texts.clear();
    this.query = query;
    this.current = current;
    this.follow();
    this.paint();
  }

  /**
   * Brings match `current` of `query` into view: the view moves only when the match is not in
   * view already. False when the match cannot be found in its section.
   */
  go(query: string, current: MatchRef): boolean {
    this.show(query, current);
    if (this.inView(current)) return true;
    const moved = this.view.reveal(current.file, (section) => {
      // Its contents just went in: what was made of it before is out of date.
      this.texts.forget(section);
      return this.texts.matches(section, query)[current.occurrence] ?? null;
    });
    this.paint();
    return moved;
  }

  /** Takes every mark away and stops following the page. */
  clear(): void {
    this.query = "";
    this.current = null;
    this.stopFollowing();
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.texts.clear();
    const highlights = registry();
    highlights?.delete(MATCH_HIGHLIGHT);
    highlights?.delete(CURRENT_HIGHLIGHT);
  }

  private inView(ref: MatchRef): boolean {
    const container = this.view.element();
    const section = this.sections()[ref.file];
    if (!container || !section || section.hasAttribute(EMPTY_MARK)) return false;
    const range = this.texts.matches(section, this.query)[ref.occurrence];
    if (!range) return false;
    const view = container.getBoundingClientRect();
    const box = range.getBoundingClientRect();
    return box.height > 0 && box.top >= view.top && box.bottom <= view.bottom;
  }

  /** Follows the sections of the book in view: their changes, and the view's scrolling. */
  private follow(): void {
    const container = this.view.element();
    if (!container || this.followed === container) return;
    this.stopFollowing();
    this.followed = container;
    container.addEventListener("scroll", this.schedule, { passive: true });
    if (typeof MutationObserver === "undefined") return;
    this.observer = new MutationObserver((records) => {
      let changed = false;
      for (const record of records) {
        if (onlyButtons(record)) continue;
        const section = sectionOf(record.target);
        if (section) this.texts.forget(section);
        else this.texts.clear();
        changed = true;
      }
      if (changed) this.schedule();
    });
    this.observer.observe(container, { childList: true, subtree: true, characterData: true });
  }

  private stopFollowing(): void {
    this.observer?.disconnect();
    this.observer = null;
    this.followed?.removeEventListener("scroll", this.schedule);
    this.followed = null;
  }

  private readonly schedule = (): void => {
    if (this.frame !== 0 || this.query === "") return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.paint();
    });
  };

  private paint(): void {
    const highlights = registry();
    const container = this.view.element();
    if (!highlights || !container) return;
    const view = container.getBoundingClientRect();
    const reach = view.height * MARK_REACH;
    const all = new Highlight();
    let current: Range | null = null;
    this.sections().forEach((section, index) => {
      if (section.hasAttribute(EMPTY_MARK)) return;
      const box = section.getBoundingClientRect();
      if (box.bottom < view.top - reach || box.top > view.bottom + reach) return;
      const ranges = this.texts.matches(section, this.query);
      for (const range of ranges) all.add(range);
      if (this.current?.file === index) current = ranges[this.current.occurrence] ?? null;
    });
    highlights.set(MATCH_HIGHLIGHT, all);
    if (current) {
      const marked = new Highlight(current);
      marked.priority = 1;
      highlights.set(CURRENT_HIGHLIGHT, marked);
    } else {
      highlights.delete(CURRENT_HIGHLIGHT);
    }
  }
}
