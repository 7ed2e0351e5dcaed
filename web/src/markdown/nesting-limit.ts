// How deep Markdown may nest before the parser sees it. The parser descends once per block quote
// or list level, so a line of a hundred thousand ">" or "- " would overflow its stack, and lists
// indented a thousand levels deep cost it time that grows with the depth. Past the limits the
// rest of a line is text: the first marker beyond the limit is escaped, and a list item indented
// further than the limit allows is moved back to it.

/** The deepest block quotes and lists nest on one line: far past any real document. */
export const MAX_NESTING = 256;
/** The deepest indentation, in columns, that a list item keeps. */
export const MAX_LIST_INDENT = 200;

const isBlank = (c: string | undefined): boolean => c === " " || c === "\t";
/** A thematic break ("- - -", "* * *"): markers only, which the parser takes as a rule, not lists. */
const RULE = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
const isDigit = (c: string | undefined): boolean => c !== undefined && c >= "0" && c <= "9";

/**
 * Where the container markers at the start of the line from `start` to `end` pass the limit:
 * the index of the first marker beyond it, or -1 when they stay within it.
 */
function markerPastLimit(source: string, start: number, end: number): number {
  let at = start;
  for (let depth = 0; at < end; depth += 1) {
    let spaces = 0;
    while (spaces < 3 && source[at + spaces] === " ") spaces += 1;
    const marker = at + spaces;
    const c = source[marker];
    let next: number;
    if (c === ">") {
      next = marker + 1;
      if (isBlank(source[next])) next += 1;
    } else if ((c === "-" || c === "+" || c === "*") && isBlank(source[marker + 1])) {
      next = marker + 1;
    } else if (isDigit(c)) {
      let digits = 1;
      while (digits < 9 && isDigit(source[marker + digits])) digits += 1;
      const close = source[marker + digits];
      if ((close !== "." && close !== ")") || !isBlank(source[marker + digits + 1])) return -1;
      next = marker + digits + 1;
    } else {
      return -1;
    }
    if (depth === MAX_NESTING) return marker;
    if (c !== ">") while (next < end && isBlank(source[next])) next += 1;
    at = next;
  }
  return -1;
}

/** Columns of leading white space of the line from `start`, and where its text begins. */
function indentOf(source: string, start: number, end: number): { columns: number; text: number } {
  let columns = 0;
  let at = start;
  for (; at < end; at += 1) {
    const c = source[at];
    if (c === " ") columns += 1;
    else if (c === "\t") columns += 4 - (columns % 4);
    else break;
  }
  return { columns, text: at };
}

/** Whether a list marker and a blank begin at `at`. */
function startsListItem(source: string, at: number): boolean {
  const c = source[at];
  if ((c === "-" || c === "+" || c === "*") && isBlank(source[at + 1])) return true;
  let digits = 0;
  while (digits < 9 && isDigit(source[at + digits])) digits += 1;
  const close = source[at + digits];
  return digits > 0 && (close === "." || close === ")") && isBlank(source[at + digits + 1]);
}

/** `source` with block quotes and lists no deeper than the limits; unchanged when within them. */
export function limitNesting(source: string): string {
  let out = "";
  let copied = 0;
  for (let start = 0; start < source.length;) {
    let end = source.indexOf("\n", start);
    if (end < 0) end = source.length;
    const { columns, text } = indentOf(source, start, end);
    if (columns > MAX_LIST_INDENT && startsListItem(source, text)) {
      out += source.slice(copied, start) + " ".repeat(MAX_LIST_INDENT);
      copied = text;
    } else if (end - start > MAX_NESTING && !RULE.test(source.slice(start, end))) {
      const past = markerPastLimit(source, start, end);
      if (past >= 0) {
        out += `${source.slice(copied, past)}\\`;
        copied = past;
      }
    }
    start = end + 1;
  }
  return copied === 0 ? source : out + source.slice(copied);
}
