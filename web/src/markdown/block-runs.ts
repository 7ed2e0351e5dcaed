// A single block of hundreds of thousands of characters (a long listing, a paragraph shown as
// plain text) is one box for the engine, laid out whole however little of it is in view: seconds
// of the page's thread. Cut into runs, each its own block that the stylesheet lets the engine skip
// while it is away from the view (`content-visibility: auto`), only the runs near the view are laid
// out. The runs hold the block's markup exactly as it was, so its text, find and copy are unchanged.

/** The class of a run of a code listing (whole lines). */
export const CODE_RUN_CLASS = "qm-code-run";
/** The class of a run of a plain-text paragraph. */
export const TEXT_RUN_CLASS = "qm-text-run";

/** A listing is cut after this many lines; the stylesheet reserves their height for a skipped run. */
export const CODE_RUN_LINES = 200;
/** A plain-text paragraph is cut into runs of about this many characters of markup. */
export const TEXT_RUN_CHARS = 16_000;

/** How far past a run's size a cut looks for white space before it cuts anywhere. */
const WORD_SLACK = 2_000;

/**
 * Where `html` is cut: after each character of text for which `wanted` says so, given where the
 * current run starts and how many `<span>` elements are open there (the only element that
 * highlighted code and escaped text hold); a cut is made only outside every tag, entity and span.
 * Null when `html` holds any other markup, which is then not cut at all.
 */
function soundCuts(
  html: string,
  wanted: (index: number, runStart: number, depth: number) => boolean,
): number[] | null {
  const cuts: number[] = [];
  let depth = 0;
  let runStart = 0;
  for (let i = 0; i < html.length; i += 1) {
    const char = html.charCodeAt(i);
    if (char === 0x3c /* < */) {
      if (html.startsWith("</span>", i)) {
        depth -= 1;
        i += 6;
      } else if (html.startsWith("<span", i) && /[\s>]/.test(html[i + 5] ?? "")) {
        const end = html.indexOf(">", i);
        if (end < 0) return null;
        depth += 1;
        i = end;
      } else {
        return null;
      }
      if (depth < 0) return null;
      continue;
    }
    if (char === 0x26 /* & */) {
      const end = html.indexOf(";", i);
      if (end < 0) return null;
      i = end;
    }
    if (wanted(i, runStart, depth) && depth === 0 && i + 1 < html.length) {
      cuts.push(i + 1);
      runStart = i + 1;
    }
  }
  return depth === 0 ? cuts : null;
}

function wrapRuns(html: string, cuts: readonly number[], className: string): string {
  if (cuts.length === 0) return html;
  const ends = [...cuts, html.length];
  let start = 0;
  return ends
    .map((end) => {
      const run = html.slice(start, end);
      start = end;
      return `<span class="${className}">${run}</span>`;
    })
    .join("");
}

/**
 * The markup of a code listing (escaped text and highlighting spans) in runs of `CODE_RUN_LINES`
 * lines, each ending after a line feed outside every span; as it is when it is no longer than
 * one run, or when it holds any other markup.
 */
export function codeRuns(html: string): string {
  let lines = 0;
  const cuts = soundCuts(html, (index, _runStart, depth) => {
    if (html.charCodeAt(index) === 0x0a) lines += 1;
    if (lines < CODE_RUN_LINES || depth > 0 || html.charCodeAt(index) !== 0x0a) return false;
    lines = 0;
    return true;
  });
  return cuts === null ? html : wrapRuns(html, cuts, CODE_RUN_CLASS);
}

/**
 * Escaped plain text in runs of about `TEXT_RUN_CHARS` characters, each ending at white space
 * where there is some near that size; as it is when it is short.
 */
export function textRuns(html: string): string {
  if (html.length <= TEXT_RUN_CHARS) return html;
  const cuts = soundCuts(html, (index, runStart, depth) => {
    const length = index + 1 - runStart;
    if (length < TEXT_RUN_CHARS || depth > 0) return false;
    return length >= TEXT_RUN_CHARS + WORD_SLACK || /\s/.test(html[index] as string);
  });
  return cuts === null ? html : wrapRuns(html, cuts, TEXT_RUN_CLASS);
}
