// The text a reader reads under a node of the page, by the rules of text-rules.ts, and the way
// back from an offset in that text to a place in the page (to mark a match there).
import {
  DIAGRAM_CLASSES,
  DIAGRAM_SOURCE,
  LINE_BREAK,
  SKIPPED_CLASSES,
  SKIPPED_TAGS,
} from "./text-rules";

/** A piece of the text: a text node's, or the whole text of an element read as one (`atom`). */
export interface TextUnit {
  node: Node;
  /** Where the piece starts in the whole text. */
  start: number;
  /** The element stands for its text as a whole: a line break, a drawn diagram. */
  atom: boolean;
}

/** The text under a node, with the pieces it is made of. */
export interface NodeText {
  text: string;
  units: TextUnit[];
}

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

function isSkipped(element: Element): boolean {
  if (SKIPPED_TAGS.has(element.localName)) return true;
  const { classList } = element;
  return classList.length > 0 && SKIPPED_CLASSES.some((name) => classList.contains(name));
}

/** What an element reads as when it is read whole, or null when its contents are read. */
function atomText(element: Element): string | null {
  if (element.localName === "br") return LINE_BREAK;
  const source = element.getAttribute(DIAGRAM_SOURCE);
  if (source !== null && DIAGRAM_CLASSES.some((name) => element.classList.contains(name)))
    return source;
  return null;
}

/** The text a reader reads under `root` (its own text and that of its descendants). */
export function nodeText(root: Node): NodeText {
  const pieces: string[] = [];
  const units: TextUnit[] = [];
  let length = 0;
  const stack: Node[] = [root];
  while (stack.length > 0) {
    const node = stack.pop() as Node;
    if (node.nodeType === TEXT_NODE) {
      const data = (node as Text).data;
      if (data === "") continue;
      units.push({ node, start: length, atom: false });
      pieces.push(data);
      length += data.length;
      continue;
    }
    if (node.nodeType === ELEMENT_NODE && node !== root) {
      const element = node as Element;
      if (isSkipped(element)) continue;
      const atom = atomText(element);
      if (atom !== null) {
        if (atom === "") continue;
        units.push({ node, start: length, atom: true });
        pieces.push(atom);
        length += atom.length;
        continue;
      }
    }
    const children = node.childNodes;
    for (let index = children.length - 1; index >= 0; index -= 1)
      stack.push(children[index] as Node);
  }
  return { text: pieces.join(""), units };
}

/**
 * The unit that holds the character at offset `at`, or with `endSide` the one before it (where a
 * range that ends at `at` ends).
 */
function unitAt(units: readonly TextUnit[], at: number, endSide: boolean): number {
  let low = 0;
  let high = units.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >>> 1;
    const start = (units[middle] as TextUnit).start;
    if (start < at || (!endSide && start === at)) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The range of the page that holds characters `start` to `end` of `text` (null when empty). */
export function rangeOfText(text: NodeText, start: number, end: number): Range | null {
  const { units } = text;
  if (units.length === 0 || start >= end) return null;
  const first = units[unitAt(units, start, false)] as TextUnit;
  const last = units[unitAt(units, end, true)] as TextUnit;
  const range = (first.node.ownerDocument as Document).createRange();
  if (first.atom) range.setStartBefore(first.node);
  else range.setStart(first.node, start - first.start);
  if (last.atom) range.setEndAfter(last.node);
  else range.setEnd(last.node, end - last.start);
  return range;
}
