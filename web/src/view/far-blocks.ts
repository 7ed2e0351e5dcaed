// The files near the view are in the page whole, and one file of a big book can be forty windows
// long. Whatever makes the engine restyle the whole page (a drawn diagram's stylesheet, a font
// change) also makes it lay out everything it renders again, all of it in one task, at a cost that
// grows with the length of the files in the page. So the blocks of a filled file that lie well away
// from the view are set aside: `content-visibility: hidden` at the height they were last laid out
// with, so that they keep their place and the engine skips their insides. They are shown again
// before they come near the view. Headings and file anchors stay as they are: the scroll spy
// measures them.

import { keepingTextInView } from "./keep-in-view";
import { showSkippedIn } from "./skipped-blocks";

/** Marks a block that is set aside; it keeps the height it had (inline `height`). */
export const FAR_MARK = "data-qm-far";

/** Blocks within this much of the view (a share of its height) are shown, those beyond set aside. */
const SHOW_MARGIN = "150% 0px 150% 0px";

/** The blocks that can be set aside (see `settable`). */
const SETTABLE =
  "p, pre, table, blockquote, ul, ol, .qm-code-wrap, .qm-table-wrap, .qm-mermaid-wrap";

/**
 * Whether `block`, set aside at its height, takes exactly the room it had, so that setting it
 * aside moves nothing: nothing inside it has a margin that collapses through its edges, except a
 * list item's small one, which the end margin of the block above a list swallows. Every block of
 * ours has such a margin; the start of a file and markup of the author's own may not.
 */
function settable(block: Element): boolean {
  if (!block.matches(SETTABLE)) return false;
  if (!block.matches("ul, ol")) return true;
  return block.previousElementSibling?.matches(`${SETTABLE}, .qm-heading`) ?? false;
}

/** Whether any of the blocks shown at once starts above the view's top edge. */
type Reach = "above" | "below";

/** Sets aside the blocks of filled sections that are far from the view of `container`. */
export class FarBlocks {
  private readonly observer: IntersectionObserver;
  private holding = false;
  /** The sections whose blocks are followed. */
  private readonly sections = new Set<Element>();
  /** The blocks set aside, in document order; worked out again after any change. */
  private inOrder: Element[] | null = null;

  constructor(private readonly container: HTMLElement) {
    this.observer = new IntersectionObserver((entries) => this.onEntries(entries), {
      root: container,
      rootMargin: SHOW_MARGIN,
    });
    container.addEventListener("copy", this.onCopy);
    container.addEventListener("scroll", this.onScroll, { passive: true });
  }

  /** Follows the blocks of `section` that can be set aside (call again after more went in). */
  watch(section: Element): void {
    // While every file is held in the page for printing, nothing is set aside (see `release`).
    if (this.holding) return;
    this.sections.add(section);
    for (const block of section.children) {
      if (settable(block)) this.observer.observe(block);
    }
  }

  /** Stops following the blocks of `section` (before its contents are taken out). */
  forget(section: Element): void {
    this.sections.delete(section);
    for (const block of section.children) this.observer.unobserve(block);
    this.inOrder = null;
  }

  /** Shows the block that holds `element`, if it was set aside (a jump is about to go there). */
  reveal(element: Element): void {
    const block = element.closest(`[${FAR_MARK}]`);
    if (block && this.container.contains(block)) this.show([block]);
  }

  /** Shows every block and follows none until `release` (printing lays out the whole book). */
  hold(): void {
    this.holding = true;
    this.observer.disconnect();
    this.sections.clear();
    this.show(Array.from(this.container.querySelectorAll(`[${FAR_MARK}]`)));
  }

  /**
   * Follows the blocks of `sections` again (the files that stay in the page once printing is
   * over; the others are about to be taken out, and following the blocks of a whole big book
   * would cost far more). Each block is reported once more where it is now.
   */
  release(sections: Iterable<Element>): void {
    if (!this.holding) return;
    this.holding = false;
    for (const section of sections) this.watch(section);
  }

  /** Stops following the blocks; those set aside stay so (their book is being replaced). */
  stop(): void {
    this.observer.disconnect();
    this.sections.clear();
    this.container.removeEventListener("copy", this.onCopy);
    this.container.removeEventListener("scroll", this.onScroll);
  }

  // The observer reports a block near the view only after the frame that first shows it has been
  // drawn: scrolled straight to (the scroll bar dragged, a long key press), the blocks in view
  // would be blank for a frame. Scroll events come before the frame is drawn.
  private readonly onScroll = (): void => {
    const aside = (this.inOrder ??= Array.from(this.container.querySelectorAll(`[${FAR_MARK}]`)));
    if (aside.length === 0) return;
    const view = this.container.getBoundingClientRect();
    // In document order the blocks lie one below the other: bisect for the first one that
    // reaches into the view.
    let low = 0;
    let high = aside.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if ((aside[middle] as Element).getBoundingClientRect().bottom <= view.top) low = middle + 1;
      else high = middle;
    }
    let end = low;
    while (
      end < aside.length &&
      (aside[end] as Element).getBoundingClientRect().top < view.bottom
    ) {
      end += 1;
    }
    this.show(aside.slice(low, end));
  };

  // The engine copies only text it lays out: a selection over blocks set aside would lose them.
  // The copy is made after this event, with the blocks shown.
  private readonly onCopy = (): void => {
    const selection = this.container.ownerDocument.getSelection();
    if (!selection || selection.isCollapsed) return;
    const ranges = Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i));
    const aside = this.container.querySelectorAll(`[${FAR_MARK}]`);
    this.show(Array.from(aside).filter((block) => ranges.some((r) => r.intersectsNode(block))));
    showSkippedIn(this.container, ranges);
  };

  private onEntries(entries: IntersectionObserverEntry[]): void {
    const viewTop = this.container.getBoundingClientRect().top;
    const near: Element[] = [];
    const far: Element[] = [];
    const heights: number[] = [];
    let nearReach: Reach = "below";
    for (const entry of entries) {
      if (!entry.target.isConnected) continue;
      const aside = entry.target.hasAttribute(FAR_MARK);
      const reach = entry.boundingClientRect.top < viewTop ? "above" : "below";
      if (entry.isIntersecting && aside) {
        near.push(entry.target);
        if (reach === "above") nearReach = reach;
      } else if (!entry.isIntersecting && !aside && !this.holding) {
        far.push(entry.target);
        // The observer measured the block when the page was last laid out, as it is now.
        heights.push(entry.boundingClientRect.height);
      }
    }
    this.show(near, nearReach);
    if (far.length > 0) this.setAside(far, heights);
  }

  /** Sets `blocks` aside at `heights`: they keep their room, so nothing moves and nothing is laid out. */
  private setAside(blocks: Element[], heights: number[]): void {
    this.inOrder = null;
    blocks.forEach((block, index) => {
      (block as HTMLElement).style.height = `${heights[index]}px`;
      block.setAttribute(FAR_MARK, "");
    });
  }

  private show(blocks: Element[], reach: Reach = "above"): void {
    if (blocks.length === 0) return;
    this.inOrder = null;
    // A block laid out again after a font change or a resize may have another height; the view
    // watches the article's size for that.
    this.changing(reach, () => {
      for (const block of blocks) {
        block.removeAttribute(FAR_MARK);
        (block as HTMLElement).style.removeProperty("height");
      }
    });
  }

  /**
   * Runs `change`, keeping the reader's text in place when it may move it (`reach` "above": a
   * block it shows starts above the view's top edge; a block shown again can be taller or shorter
   * than it was kept at). That takes a layout at once; a change below the view is left to the next
   * frame's layout.
   */
  private changing(reach: Reach, change: () => void): void {
    if (reach === "above") keepingTextInView(this.container, change);
    else change();
  }
}
