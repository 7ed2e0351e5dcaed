// The runs of a long listing or paragraph and the slices of a long table are laid out only near
// the view (`content-visibility: auto` in the stylesheet). While one is skipped the engine has no
// boxes for what it holds: a move to a place inside it would measure nothing, and a copy would
// leave its text out. So such a block is shown for good before a move goes into it or a copy
// takes it in (one run or slice costs little to lay out).

/** Marks a skippable block that is always laid out from now on. */
export const SHOWN_MARK = "data-qm-shown";

const SKIPPABLE = ".qm-code-run, .qm-text-run, .qm-table-slice";

/** Shows for good every skippable block that holds `element`. */
export function showSkippedAround(element: Element): void {
  for (
    let block = element.closest(SKIPPABLE);
    block;
    block = block.parentElement?.closest(SKIPPABLE) ?? null
  ) {
    block.setAttribute(SHOWN_MARK, "");
  }
}

/** Shows for good every skippable block under `root` that `ranges` reach into. */
export function showSkippedIn(root: Element, ranges: readonly Range[]): void {
  for (const block of root.querySelectorAll(SKIPPABLE)) {
    if (ranges.some((range) => range.intersectsNode(block))) block.setAttribute(SHOWN_MARK, "");
  }
}
