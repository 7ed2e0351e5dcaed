// What the reading keys do. The book is the page's one scrolling text, so PageUp, PageDown, Space,
// the arrows, Home and End scroll it wherever the keyboard focus is, except in a text field or on
// a button that Space presses. Where the focus is inside the book the engine's own scrolling does
// it, but for Home and End: the book keeps the files far from the view as sections of estimated
// height, so the engine's end would be the end of a guess.

/** Where a key press was aimed. */
export type KeyTarget = "book" | "control" | "editable" | "elsewhere";

export type KeyMove =
  | { kind: "start" }
  | { kind: "end" }
  /** Scroll by `px` (negative: up). */
  | { kind: "by"; px: number }
  /** The key is not ours: leave it to the engine. */
  | { kind: "none" };

/** An arrow key scrolls this far. */
export const LINE_PX = 40;
/** A page step keeps this share of the view in sight. */
const PAGE_SHARE = 0.875;

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

const NONE: KeyMove = { kind: "none" };

/** What `press` aimed at `target` does to a view `viewHeight` px high. */
export function keyMove(press: KeyPress, target: KeyTarget, viewHeight: number): KeyMove {
  if (target === "editable" || press.altKey || press.metaKey) return NONE;
  if (press.key === "Home" || press.key === "End") {
    if (press.shiftKey) return NONE;
    return { kind: press.key === "Home" ? "start" : "end" };
  }
  if (press.ctrlKey) return NONE;
  const page = Math.max(1, Math.round(viewHeight * PAGE_SHARE));
  let px = 0;
  switch (press.key) {
    case "PageDown":
      px = page;
      break;
    case "PageUp":
      px = -page;
      break;
    case " ":
      // A focused button or link takes Space as its press.
      if (target === "control") return NONE;
      px = press.shiftKey ? -page : page;
      break;
    case "ArrowDown":
      px = LINE_PX;
      break;
    case "ArrowUp":
      px = -LINE_PX;
      break;
    default:
      return NONE;
  }
  // Inside the book the engine scrolls (smoothly, with the key's repeat) by itself.
  return target === "book" ? NONE : { kind: "by", px };
}

/** True when `target` is, or is inside, a field the reader types into. */
export function inTextField(target: EventTarget | null): boolean {
  return (
    target instanceof Element &&
    target.closest("input, textarea, select, [contenteditable]:not([contenteditable=false])") !==
      null
  );
}

/** Classifies the element a key press went to, for `keyMove`. */
export function keyTarget(element: Element | null, book: Element | null): KeyTarget {
  if (!element || element === element.ownerDocument.body) return "elsewhere";
  if (inTextField(element)) return "editable";
  if (book && book.contains(element)) return "book";
  return element.closest("button, a[href], summary, [role=button]") ? "control" : "elsewhere";
}
