// The page's clipboard: Select All selects the book alone (never the sidebar or the header), and
// every copy is made here. A copy from the book gets the text of every file it takes in whole
// (book-clip.ts); any other copy gets plain text only, so that nothing copied carries the theme's
// colours. A code box's copy button writes its code through the same copy.
import type { BookText } from "../find/book-text";
import { inTextField } from "../view/book-keys";
import { bookClip } from "./book-clip";
import { followCodeBoxes } from "./code-copy";

/** What the clipboard needs of the book. */
export interface ClipboardBook {
  /** The scrolling book element, once it is in the page. */
  element(): HTMLElement | null;
  /** The texts of the book's files. */
  text(): BookText;
}

/** Takes over Select All and copying in `document`. Returns the way to give them back. */
export function installBookClipboard(document: Document, book: ClipboardBook): () => void {
  // The text a button copies, while its copy command runs.
  let pending: string | null = null;
  const article = (): Element | null => book.element()?.querySelector(".qm-book-inner") ?? null;

  // The engine's Select All asks the body (the editing command the menu runs, the shortcut) unless
  // the keyboard is in a text field, where it selects the field's text.
  const onSelectStart = (event: Event): void => {
    const inner = article();
    if (event.target !== document.body || !inner) return;
    event.preventDefault();
    document.getSelection()?.selectAllChildren(inner);
    // A copy usually follows: the far files' texts are made meanwhile.
    void book.text().makeAll();
  };

  // The copy command runs only when something is selected, or when this says there is something.
  const onBeforeCopy = (event: Event): void => {
    if (pending !== null) event.preventDefault();
  };

  const onCopy = (event: ClipboardEvent): void => {
    const data = event.clipboardData;
    if (!data) return;
    if (pending !== null) {
      data.setData("text/plain", pending);
      event.preventDefault();
      return;
    }
    if (inTextField(event.target) || inTextField(document.activeElement)) return;
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || selection.rangeCount === 0) return;
    const range = selection.getRangeAt(0);
    const inner = article();
    const clip =
      inner && range.intersectsNode(inner)
        ? bookClip(range, inner, book.text())
        : { text: selection.toString(), html: null };
    data.setData("text/plain", clip.text);
    if (clip.html !== null) data.setData("text/html", clip.html);
    event.preventDefault();
    // The engine's own copy is not made: nothing needs to prepare the page for it.
    event.stopPropagation();
  };

  const write = (text: string): boolean => {
    pending = text;
    try {
      return document.execCommand("copy");
    } finally {
      pending = null;
    }
  };

  document.addEventListener("selectstart", onSelectStart, true);
  document.addEventListener("beforecopy", onBeforeCopy, true);
  document.addEventListener("copy", onCopy, true);
  let stopButtons: (() => void) | null = null;
  const container = book.element();
  if (container) stopButtons = followCodeBoxes(container, write);
  return () => {
    document.removeEventListener("selectstart", onSelectStart, true);
    document.removeEventListener("beforecopy", onBeforeCopy, true);
    document.removeEventListener("copy", onCopy, true);
    stopButtons?.();
  };
}
