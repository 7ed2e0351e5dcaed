// Text as find compares it: compatibility forms unified (NFKC: full-width "ＡＢＣ" is "ABC",
// half-width "ｶﾞ" is "ガ"), lower case, final sigma as sigma, and each run of whitespace as one
// space (a soft line break inside a paragraph reads as a space). The book's files are folded
// whole; the text of a section in the page is folded with a map back to the original offsets, so
// that a match found in the folded text can be marked in the page. Both must give the same text,
// so the mapped fold works on the same units NFKC composes within: a character with the marks
// that follow it.

/** Folds `text` for comparison. */
export function foldText(text: string): string {
  const lower = text.normalize("NFKC").toLowerCase();
  return (lower.includes("ς") ? lower.replace(/ς/g, "σ") : lower).replace(/\s+/g, " ");
}

/** Folded text and, for each of its characters, the original characters it came from. */
export interface FoldedText {
  text: string;
  /** Where the original characters of folded character `i` start. */
  starts: number[];
  /** Where they end. */
  ends: number[];
}

/** Characters that compose with the character before them, or may (NFKC of ﾞ and ﾟ composes). */
const JOINING = /^[\p{M}\uFF9E\uFF9F\u1160-\u11FF]$/u;

function joinsPrevious(code: number, char: string): boolean {
  // Every mark lies above U+02FF; the kana and ideographs between are none.
  if (code < 0x300) return false;
  if ((code >= 0x3040 && code <= 0x3098) || (code >= 0x30a0 && code <= 0x30ff)) return false;
  if (code >= 0x4e00 && code <= 0x9fff) return false;
  return JOINING.test(char);
}

/** Characters NFKC and lower-casing leave as they are (ASCII is lower-cased on its own). */
function keptAsIs(code: number): boolean {
  return (
    (code >= 0x3041 && code <= 0x3096) ||
    (code >= 0x30a1 && code <= 0x30fa) ||
    (code >= 0x4e00 && code <= 0x9fff) ||
    code === 0x3001 ||
    code === 0x3002 ||
    code === 0x30fc
  );
}

/** The characters JavaScript's `\s` matches. */
function isSpace(code: number): boolean {
  return (
    code === 0x20 ||
    (code >= 0x09 && code <= 0x0d) ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** `foldText(raw)` with the original offsets of each folded character. */
export function foldWithMap(raw: string): FoldedText {
  const out: string[] = [];
  const starts: number[] = [];
  const ends: number[] = [];
  let lastWasSpace = false;
  const emit = (char: string, start: number, end: number): void => {
    if (isSpace(char.charCodeAt(0))) {
      if (lastWasSpace) {
        ends[ends.length - 1] = end;
        return;
      }
      lastWasSpace = true;
      char = " ";
    } else {
      lastWasSpace = false;
    }
    out.push(char);
    // One entry per UTF-16 unit, as the folded text is indexed.
    for (let unit = 0; unit < char.length; unit += 1) {
      starts.push(start);
      ends.push(end);
    }
  };
  let index = 0;
  while (index < raw.length) {
    const start = index;
    const first = raw.codePointAt(index) as number;
    index += first > 0xffff ? 2 : 1;
    while (index < raw.length) {
      const next = raw.codePointAt(index) as number;
      const char = String.fromCodePoint(next);
      if (!joinsPrevious(next, char)) break;
      index += char.length;
    }
    if (index - start === 1 && (first < 0x80 || keptAsIs(first))) {
      const upper = first >= 0x41 && first <= 0x5a;
      emit(upper ? String.fromCharCode(first + 32) : (raw[start] as string), start, index);
      continue;
    }
    const folded = raw.slice(start, index).normalize("NFKC").toLowerCase().replace(/ς/g, "σ");
    for (const char of folded) emit(char, start, index);
  }
  return { text: out.join(""), starts, ends };
}
