// Code boxes past the sanitiser. Highlighted code is most of a technical book's markup, and
// sanitising it is the costliest step of rendering, yet a code box is made by us from escaped text
// and class names only (the promise markdown/highlight.ts keeps). So the file's HTML goes to the
// sanitiser with an empty stand-in element for each box, and the boxes are put back afterwards, in
// exactly the form the sanitiser would have given them (its serialiser writes quotes as themselves
// and a no-break space as "&nbsp;"). The stand-in is a div like the box, so the parser builds the
// same tree around it. Where any of this cannot be vouched for, the whole file takes the sanitiser
// as before.
import { runToEnd } from "../util/run-steps";

/** Fence words that read the same in markup whether escaped or not. */
const PLAIN_WORD = /^[^"'&<>\u00a0]*$/;
/** Characters the HTML parser changes or drops in text (carriage return, NUL). */
const PARSER_CHANGES = /[\r\0]/;
/** Any entity other than the four the serialiser writes in text. */
const OTHER_ENTITY = /&(?!amp;|lt;|gt;|nbsp;)/;

/**
 * A code box as the sanitiser would serialise it, or null when that cannot be told from the text
 * alone. `box` is the highlighter's output for `code` under the fence word `word`.
 */
export function serialisedBox(box: string, code: string, word: string): string | null {
  if (!PLAIN_WORD.test(word) || PARSER_CHANGES.test(code)) return null;
  const serialised = box
    .replace(/&quot;/g, '"')
    .replace(/&#x27;|&#39;/g, "'")
    .replace(/\u00a0/g, "&nbsp;");
  return OTHER_ENTITY.test(serialised) ? null : serialised;
}

/**
 * A file's code boxes as plain data, so that they can be collected where the file is parsed (a
 * worker) and put back where it is sanitised. `nonce` marks this file's stand-ins; `serialised`
 * holds each box as the sanitiser would write it ("" for one that cannot be vouched for), and
 * `trusted` is false when any box cannot.
 */
export interface BoxList {
  nonce: string;
  raw: string[];
  serialised: string[];
  trusted: boolean;
}

/** The stand-in of box `index` (or, in a pattern, of any box) of the file marked by `nonce`. */
const standInMarkup = (nonce: string, index: number | string): string =>
  `<div class="qm-code-wrap" data-qm-box="${nonce}-${index}"></div>`;

/** How many characters the HTML gains when the boxes replace their stand-ins. */
export function boxesGrowth(boxes: BoxList): number {
  return boxes.raw.reduce(
    (sum, box, index) => sum + box.length - standInMarkup(boxes.nonce, index).length,
    0,
  );
}

/** One code block as the Markdown has it: its text and its fence word. */
export interface BoxSource {
  code: string;
  word: string;
}

/** A file's code blocks before highlighting, in the order of their stand-ins. */
export interface PendingBoxes {
  nonce: string;
  sources: BoxSource[];
}

/** Collects a file's code boxes and hands out the stand-ins that take their place. */
export class CodeBoxes {
  private readonly boxes: BoxList;
  private readonly sources: BoxSource[] = [];

  /** `nonce` is given only to highlight boxes whose stand-ins were handed out before. */
  constructor(nonce?: string) {
    this.boxes = {
      // A document cannot guess this, so it cannot forge a stand-in.
      nonce:
        nonce ??
        Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join(""),
      raw: [],
      serialised: [],
      trusted: true,
    };
  }

  /** The stand-in for `box`, to be put in the HTML where the box goes. */
  standIn(box: string, code: string, word: string): string {
    const serialised = serialisedBox(box, code, word);
    if (serialised === null) this.boxes.trusted = false;
    const index = this.boxes.raw.length;
    // What follows the box's element (its line feed) stays beside the stand-in.
    const end = box.lastIndexOf(">") + 1;
    this.boxes.raw.push(box.slice(0, end));
    this.boxes.serialised.push(serialised?.slice(0, serialised.lastIndexOf(">") + 1) ?? "");
    return standInMarkup(this.boxes.nonce, index) + box.slice(end);
  }

  /**
   * The stand-in for the box of a code block that is highlighted later (see `highlightBoxes`);
   * the same text that `standIn` gives for it.
   */
  later(code: string, word: string): string {
    const index = this.sources.length;
    this.sources.push({ code, word });
    // A box ends with its element and a line feed.
    return `${standInMarkup(this.boxes.nonce, index)}\n`;
  }

  /** The boxes collected so far (of `standIn` only). */
  list(): BoxList {
    return this.boxes;
  }

  /** The code blocks collected so far, boxed or not. */
  pending(): PendingBoxes {
    return { nonce: this.boxes.nonce, sources: this.sources };
  }
}

/** The boxes of the code blocks in `pending`, each made by `highlight` (`highlightCode`). */
export function highlightBoxes(
  pending: PendingBoxes,
  highlight: (code: string, word: string) => string,
): BoxList {
  return runToEnd(highlightBoxesStepwise(pending, highlight));
}

/** `highlightBoxes`, pausing after each box: the caller may stop between boxes and go on later. */
export function* highlightBoxesStepwise(
  pending: PendingBoxes,
  highlight: (code: string, word: string) => string,
): Generator<void, BoxList, void> {
  const boxes = new CodeBoxes(pending.nonce);
  for (const { code, word } of pending.sources) {
    boxes.standIn(highlight(code, word), code, word);
    yield;
  }
  return boxes.list();
}

/**
 * The sanitised HTML of `html` (which holds stand-ins of `boxes`: all of them, or those of one
 * part of the file) with the boxes back in place. Falls back to sanitising the HTML with its boxes
 * when a box cannot be vouched for, or when a stand-in did not come through the sanitiser exactly
 * once (say inside a text-only element).
 */
export function sanitiseWithBoxes(
  html: string,
  boxes: BoxList,
  sanitize: (html: string) => string,
): string {
  const { raw, serialised } = boxes;
  if (raw.length === 0) return sanitize(html);
  // The nonce is letters and digits only, so the markup needs no escaping in the pattern.
  const pattern = new RegExp(standInMarkup(boxes.nonce, "(\\d+)"), "g");
  const expected = new Set(Array.from(html.matchAll(pattern), (match) => match[1]));
  if (expected.size === 0) return sanitize(html);
  if (boxes.trusted) {
    const seen = new Set<string>();
    const clean = sanitize(html).replace(pattern, (standIn, index: string) => {
      if (seen.has(index) || !expected.has(index)) return standIn;
      seen.add(index);
      return serialised[Number(index)] as string;
    });
    if (seen.size === expected.size) return clean;
  }
  return sanitize(html.replace(pattern, (_standIn, index: string) => raw[Number(index)] ?? ""));
}
