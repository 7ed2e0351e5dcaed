// The runs of a long listing or paragraph and the slices of a long table are laid out only near
// the view (`content-visibility: auto` in the stylesheet). While one is skipped the engine has no
// boxes for what it holds: a move to a place inside it would measure nothing, and a copy may
// leave out what the engine has not laid out. So such a block is shown for good before a move goes
// into it (one run or slice costs little to lay out), and for the copy only before a copy takes it
// in (a copy of a whole long listing lays all of it out once, as it did before it was cut).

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

/**
 * Shows every skippable block under `root` that `ranges` reach into until the next task (the copy
 * is made right after the copy event); those shown for good stay so.
 */
export function showSkippedIn(root: Element, ranges: readonly Range[]): void {
  const shown: Element[] = [];
  for (const block of root.querySelectorAll(SKIPPABLE)) {
    if (block.hasAttribute(SHOWN_MARK)) continue;
    if (!ranges.some((range) => range.intersectsNode(block))) continue;
    block.setAttribute(SHOWN_MARK, "");
    shown.push(block);
  }
  if (shown.length > 0) {
    setTimeout(() => {
      for (const block of shown) block.removeAttribute(SHOWN_MARK);
    }, 0);
  }
}
