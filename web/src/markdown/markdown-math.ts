// Math written for KaTeX: "$…$" inline, "$$…$$" as a display (inline or as a block of its own),
// and code blocks fenced as "math". Parsing only marks the formulas, as escaped source in an
// element of their own; the page typesets them with KaTeX, loaded when a formula first shows
// (see math.ts), so a book without math never loads it.
import type { MarkedExtension } from "marked";
import { escapeHtml } from "../util/escape";

const DOLLAR = 36;
const BACKSLASH = 92;

/**
 * The element that stands for a formula until it is typeset: a block of its own, or inside a
 * paragraph a `span` (a displayed one too: KaTeX sets it on a line of its own).
 */
export function mathHtml(tex: string, display: boolean, inParagraph = false): string {
  const kind = display ? "display" : "inline";
  const tag = inParagraph ? "span" : "div";
  const classes = display ? "qm-math qm-math-display" : "qm-math";
  return `<${tag} class="${classes}" data-qm-math="${kind}">${escapeHtml(tex)}</${tag}>${inParagraph ? "" : "\n"}`;
}

const isSpace = (code: number | undefined): boolean =>
  code === 32 || code === 9 || code === 10 || code === 13;
const isDigit = (code: number): boolean => code >= 48 && code <= 57;

/**
 * Where the inline formula that opens `src` ends (the index after its closing "$"), or -1. As in
 * Pandoc: no white space just inside the dollars, no digit right after the closing one, no blank
 * line inside, and a dollar escaped by a backslash does not count.
 */
function inlineEnd(src: string): number {
  if (src.charCodeAt(0) !== DOLLAR || isSpace(src.charCodeAt(1)) || src.length < 3) return -1;
  for (let i = 1; i < src.length; i++) {
    const code = src.charCodeAt(i);
    if (code === BACKSLASH) i += 1;
    else if (code === 10 && src.charCodeAt(i + 1) === 10) return -1;
    else if (code === DOLLAR) {
      if (i === 1 || isSpace(src.charCodeAt(i - 1)) || isDigit(src.charCodeAt(i + 1))) return -1;
      return i + 1;
    }
  }
  return -1;
}

const DISPLAY_BLOCK = /^ {0,3}\$\$([\s\S]*?)\$\$[ \t]*(?:\n|$)/;

export const mathExtension: MarkedExtension = {
  extensions: [
    {
      name: "mathBlock",
      level: "block",
      tokenizer(src) {
        let at = 0;
        while (at < 3 && src.charCodeAt(at) === 32) at += 1;
        if (src.charCodeAt(at) !== DOLLAR || src.charCodeAt(at + 1) !== DOLLAR) return undefined;
        const match = DISPLAY_BLOCK.exec(src);
        if (!match || (match[1] ?? "").trim() === "") return undefined;
        return { type: "mathBlock", raw: match[0], text: (match[1] ?? "").trim() };
      },
      renderer: (token) => mathHtml(token.text as string, true),
    },
    {
      name: "mathInline",
      level: "inline",
      start(src) {
        const at = src.indexOf("$");
        return at < 0 ? undefined : at;
      },
      tokenizer(src) {
        if (src.charCodeAt(0) !== DOLLAR) return undefined;
        if (src.charCodeAt(1) === DOLLAR) {
          const close = src.indexOf("$$", 2);
          if (close < 3 || src.slice(2, close).includes("\n\n")) return undefined;
          return {
            type: "mathInline",
            raw: src.slice(0, close + 2),
            text: src.slice(2, close).trim(),
            display: true,
          };
        }
        const end = inlineEnd(src);
        if (end < 0) return undefined;
        return {
          type: "mathInline",
          raw: src.slice(0, end),
          text: src.slice(1, end - 1),
          display: false,
        };
      },
      renderer: (token) => mathHtml(token.text as string, token.display === true, true),
    },
  ],
};
