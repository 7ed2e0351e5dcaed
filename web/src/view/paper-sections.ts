// Printing needs every file of the book in the page, but the screen shows only the few near the
// view. Styled and laid out for the screen too, a big book's hundreds of thousands of elements
// would hold the window for a long time, all of it thrown away when the engine lays the book out
// again for paper. So the files put in for paper only keep the height they had while empty, and the
// screen leaves their contents out but for the file's anchor and headings (`display: none` on
// screen only: the engine neither styles nor lays out what it does not display). Once printing is
// over, those that are near the view, or come near it (a jump to one of their headings), are shown;
// those that the view empties again lose the mark with their contents.
import { keepingTextInView } from "./keep-in-view";

/** Marks a section whose contents are in the page for paper only. */
export const PAPER_MARK = "data-qm-paper";

/** Sections this near the view are shown: as far as the view keeps files in the page. */
const SHOW_MARGIN = "300% 0px 300% 0px";

/** The sections of one book that went in for paper, until each is shown or emptied. */
export class PaperSections {
  private readonly observer: IntersectionObserver;
  private readonly changes: MutationObserver;
  private readonly marked = new Set<HTMLElement>();
  /** Sections near the view while the book is being printed: shown once it is printed. */
  private readonly waiting = new Set<HTMLElement>();
  private printed = false;

  /**
   * Follows the sections of `article` (inside the scrolling `container`) set aside from now on;
   * none is shown before `until` settles. `shown` is told of each section shown.
   */
  constructor(
    private readonly container: HTMLElement,
    private readonly article: Element,
    /** The attribute that marks a section whose contents are not in the page. */
    private readonly emptyMark: string,
    private readonly shown: (section: HTMLElement) => void,
    until: Promise<unknown> = Promise.resolve(),
  ) {
    this.observer = new IntersectionObserver((entries) => this.onEntries(entries), {
      root: container,
      rootMargin: SHOW_MARGIN,
    });
    this.changes = new MutationObserver((records) => this.onChanges(records));
    const open = (): void => {
      this.printed = true;
      this.show([...this.waiting]);
      this.waiting.clear();
      this.endIfDone();
    };
    until.then(open, open);
  }

  /**
   * Leaves the contents of `section`, still empty, out of the screen, the section keeping the
   * height it has (its inline height, which filling it takes away), before they go in for paper.
   */
  setAside(section: HTMLElement): void {
    if (this.marked.size === 0) this.changes.observe(this.article, { childList: true });
    this.changes.observe(section, { attributes: true, attributeFilter: [this.emptyMark] });
    section.style.minHeight = section.style.height;
    section.setAttribute(PAPER_MARK, "");
    this.marked.add(section);
    this.observer.observe(section);
  }

  /** Shows `section` at once when it is in for paper only: a move is about to go into it. */
  reveal(section: HTMLElement): void {
    if (this.marked.has(section)) this.show([section]);
  }

  private onEntries(entries: IntersectionObserverEntry[]): void {
    const near: HTMLElement[] = [];
    for (const entry of entries) {
      const section = entry.target as HTMLElement;
      if (!entry.isIntersecting || !this.marked.has(section)) {
        this.waiting.delete(section);
      } else if (this.printed) {
        near.push(section);
      } else {
        this.waiting.add(section);
      }
    }
    this.show(near);
    this.endIfDone();
  }

  private onChanges(records: MutationRecord[]): void {
    for (const record of records) {
      if (record.type === "childList") {
        // Another book took this one's place.
        for (const section of this.marked) this.forget(section);
      } else if (record.type === "attributes") {
        const section = record.target as HTMLElement;
        if (this.marked.has(section) && section.hasAttribute(this.emptyMark)) {
          this.unmark(section);
          this.forget(section);
        }
      }
    }
    this.endIfDone();
  }

  /** Shows `sections` on screen; a section above the text in view changes height, which stays put. */
  private show(sections: HTMLElement[]): void {
    if (sections.length === 0) return;
    keepingTextInView(this.container, () => sections.forEach((section) => this.unmark(section)));
    for (const section of sections) {
      this.forget(section);
      this.shown(section);
    }
  }

  private unmark(section: HTMLElement): void {
    section.removeAttribute(PAPER_MARK);
    section.style.removeProperty("min-height");
  }

  private forget(section: HTMLElement): void {
    this.marked.delete(section);
    this.waiting.delete(section);
    this.observer.unobserve(section);
  }

  private endIfDone(): void {
    if (this.marked.size > 0 || !this.printed) return;
    this.observer.disconnect();
    this.changes.disconnect();
  }
}
