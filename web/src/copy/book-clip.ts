// What a copy of a selection in the book puts on the clipboard. A file whose section the selection
// takes in whole gives its whole text, whether its contents are in the page or not (far files are
// empty sections), so that a selection of the whole book copies every file. A file taken in only
// partly gives the part of it in the page. HTML goes along when everything selected is in the
// page, as the book's own markup: none of the styles the engine would copy (the dark theme's
// light text would come out white on white), none of the view's marks and buttons.
import type { BookText } from "../find/book-text";
import { nodeText } from "../find/dom-text";
import { DIAGRAM_CLASSES, DIAGRAM_SOURCE, SKIPPED_CLASSES } from "../find/text-rules";
import { EMPTY_MARK } from "../view/book-sections";
import { FAR_MARK } from "../view/far-blocks";

/** The clipboard's contents: plain text, and HTML where it can be given. */
export interface Clip {
  text: string;
  html: string | null;
}

/** Whether `range` holds all of `node`'s contents. */
function holdsWhole(range: Range, node: Node): boolean {
  return (
    range.comparePoint(node, 0) === 0 && range.comparePoint(node, node.childNodes.length) === 0
  );
}

/** The part of `range` inside `node`. */
function partWithin(range: Range, node: Node): Range {
  const part = (node.ownerDocument as Document).createRange();
  part.selectNodeContents(node);
  if (range.compareBoundaryPoints(Range.START_TO_START, part) > 0)
    part.setStart(range.startContainer, range.startOffset);
  if (range.compareBoundaryPoints(Range.END_TO_END, part) < 0)
    part.setEnd(range.endContainer, range.endOffset);
  return part;
}

/** The book's own markup of a copied piece of the page, without what the view added. */
export function cleanCopy(fragment: DocumentFragment): string {
  const document = fragment.ownerDocument;
  const holder = document.createElement("div");
  holder.append(fragment);
  for (const element of holder.querySelectorAll(SKIPPED_CLASSES.map((name) => `.${name}`).join())) {
    element.remove();
  }
  const diagrams = DIAGRAM_CLASSES.map((name) => `.${name}[${DIAGRAM_SOURCE}]`).join();
  for (const diagram of holder.querySelectorAll(diagrams)) {
    // A drawing carries the colours of the theme it was drawn in: its source goes instead.
    const source = document.createElement("pre");
    source.textContent = diagram.getAttribute(DIAGRAM_SOURCE);
    diagram.replaceWith(source);
  }
  for (const element of holder.querySelectorAll(`[${FAR_MARK}], [${EMPTY_MARK}]`)) {
    // Their heights were the view's.
    element.removeAttribute(FAR_MARK);
    element.removeAttribute(EMPTY_MARK);
    element.removeAttribute("style");
  }
  return holder.innerHTML;
}

/** The clipboard's contents for `range`, a selection that reaches into the book's `article`. */
export function bookClip(range: Range, article: Element, text: BookText): Clip {
  const pieces: string[] = [];
  let allInPage = true;
  Array.from(article.children).forEach((section, index) => {
    if (!range.intersectsNode(section)) return;
    if (holdsWhole(range, section)) {
      pieces.push(text.raw(index));
      if (section.hasAttribute(EMPTY_MARK)) allInPage = false;
    } else {
      pieces.push(nodeText(partWithin(range, section).cloneContents()).text);
    }
  });
  const plain = pieces
    .map((piece) => piece.replace(/\s+$/, ""))
    .filter((piece) => piece !== "")
    .join("\n\n");
  return {
    text: plain,
    html: allInPage ? cleanCopy(partWithin(range, article).cloneContents()) : null,
  };
}
