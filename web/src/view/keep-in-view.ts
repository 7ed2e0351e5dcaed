// The engine keeps no scroll anchor of its own here: when something above the text in view
// changes height (a block shown again at another height, a diagram drawn in place of its source),
// the text the reader is looking at would jump. A change made through `keepingTextInView` scrolls
// the view by however far it moved that text.

/** What lies between blocks: these do not move with the blocks above a point of the view. */
const LOOSE_GROUND = ".qm-book, .qm-book-inner, .qm-file";

/**
 * An element of the text near the top of `container`'s view. Between two blocks the point lands
 * on their section or the article, which a block changing above it inside the section does not
 * move, so a few points further down are tried.
 */
function textInView(container: HTMLElement): Element | null {
  const view = container.getBoundingClientRect();
  const document = container.ownerDocument;
  for (const depth of [80, 160, 240, view.height / 2]) {
    const found = document.elementFromPoint?.(view.left + view.width / 2, view.top + depth);
    if (found && container.contains(found) && !found.matches(LOOSE_GROUND)) return found;
  }
  return null;
}

/**
 * Runs `change`, then scrolls `container` by however far it moved the text near the top of the
 * view, so that the text stays where it was (it lays the page out at once to know).
 */
export function keepingTextInView(container: HTMLElement, change: () => void): void {
  const anchor = textInView(container);
  const before = anchor?.getBoundingClientRect().top ?? 0;
  change();
  // Text the change took out of the page has no place to keep.
  if (!anchor?.isConnected) return;
  const shift = anchor.getBoundingClientRect().top - before;
  if (shift !== 0) container.scrollTop += shift;
}
