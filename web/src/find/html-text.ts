// The text of a file from its HTML, without putting it in a page: tags stripped, entities decoded,
// what no reader reads left out (see text-rules.ts), as the page's text nodes would hold it. The
// HTML is the sanitiser's serialisation, or the markup before sanitising: the sanitiser takes out
// elements and attributes, not the text a reader reads, and what it takes out with its contents
// (scripts, styles, frames) is left out here too. The work is done by a few regular expressions,
// which the engine runs natively, far faster than a tokenizer written in script.
import { RAW_TEXT_TAGS, SKIPPED_CLASSES } from "./text-rules";

/** The markup of the code box whose stand-in carries `id` (see sanitizer-bypass.ts); null for none. */
export type BoxMarkup = (id: string) => string | null;

const COMMON: Readonly<Record<string, string>> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: "\u00a0",
};
const named = new Map<string, string>();
let decoder: HTMLTextAreaElement | null = null;

/** What a named character reference stands for, as the page's parser reads it. */
function namedCharacter(name: string): string {
  const common = COMMON[name];
  if (common !== undefined) return common;
  let value = named.get(name);
  if (value === undefined) {
    decoder ??= document.createElement("textarea");
    decoder.innerHTML = `&${name};`;
    value = decoder.value;
    named.set(name, value);
  }
  return value;
}

const ENTITY = /&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z][a-zA-Z0-9]*);/g;

/** A character reference other than those the sanitiser and the highlighter write. */
const UNCOMMON_REFERENCE = /&(?!(?:amp|lt|gt|quot|nbsp|#39);)/;

/** Text with its character references decoded. */
function decodeEntities(text: string): string {
  if (!text.includes("&")) return text;
  if (!UNCOMMON_REFERENCE.test(text)) {
    // "&amp;" last: what it leaves ("&lt;" written out, say) is text.
    return text
      .replace(/&lt;/g, "<")
      .replace(/&gt;/g, ">")
      .replace(/&quot;/g, '"')
      .replace(/&#39;/g, "'")
      .replace(/&nbsp;/g, "\u00a0")
      .replace(/&amp;/g, "&");
  }
  return text.replace(ENTITY, (_whole, name: string) => {
    if (!name.startsWith("#")) return namedCharacter(name);
    const hex = name[1] === "x" || name[1] === "X";
    const code = hex ? parseInt(name.slice(2), 16) : Number(name.slice(1));
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "\ufffd";
  });
}

/** Elements whose contents are no text, and templates (their markup is inert). */
const CONTENTS_SKIPPED = [...RAW_TEXT_TAGS, "template"];

/**
 * Where something read apart starts: a comment, an element whose contents are no text (group 1),
 * a code box's stand-in (group 2 its id), or the class of an element of ours left out (found at
 * the class attribute: the element starts at the "<" before it). No back-references, so that the
 * engine compiles it.
 */
const APART = new RegExp(
  [
    "<!--",
    `<(${CONTENTS_SKIPPED.join("|")})(?=[\\s/>])`,
    '<div class="qm-code-wrap" data-qm-box="([^"]*)"></div>',
    `\\sclass="(?:[^"]*\\s)?(?:${SKIPPED_CLASSES.join("|")})(?=[\\s"])`,
  ].join("|"),
  "gi",
);
/** A line break element. */
const BR_TAG = /<br(?=[\s/>])[^>]*>/gi;
/** A start tag after which the parser drops a line feed, with that line feed. */
const DROPS_LINE_FEED = /<(?:pre|listing)(?=[\s>])[^>]*>\n/gi;
/** Any other tag (its quoted attribute values may hold ">"), or a declaration. */
const TAG = /<\/?[a-zA-Z][^>"']*(?:(?:"[^"]*"|'[^']*')[^>"']*)*>|<[!?][^>]*>/g;

const CODE_START = /<code[\s>]/;

/**
 * The text of a code box's markup (highlight.ts): its listing's, the label left out. A listing
 * holds nothing but the highlighter's spans and escaped text (a box is made by us, never by the
 * document), so stripping its tags is enough.
 */
function boxText(markup: string): string {
  const start = CODE_START.exec(markup);
  const end = markup.lastIndexOf("</code>");
  if (start === null || end < start.index) return htmlText(markup);
  const listing = markup.slice(markup.indexOf(">", start.index) + 1, end);
  return decodeEntities(listing.replace(TAG, ""));
}

/** Tags that stand for text, or take some away. */
const TEXT_TAGS = /<(?:br|pre|listing)/i;

/** The text of markup with nothing to read apart in it. */
function plainText(html: string): string {
  const marked = TEXT_TAGS.test(html)
    ? html.replace(BR_TAG, "\n").replace(DROPS_LINE_FEED, "")
    : html;
  return decodeEntities(marked.replace(TAG, ""));
}

/** Where the end tag of `name` that closes what starts at `from` ends; the end when there is none. */
function afterEndTag(html: string, name: string, from: number): number {
  const lower = name.toLowerCase();
  let at = from;
  for (;;) {
    const close = html.indexOf("</", at);
    if (close === -1) return html.length;
    const after = close + 2 + lower.length;
    if (html.slice(close + 2, after).toLowerCase() === lower && /[\s>]/.test(html[after] ?? "")) {
      const end = html.indexOf(">", after);
      return end === -1 ? html.length : end + 1;
    }
    at = close + 2;
  }
}

/** The text a reader reads in `html`, code boxes standing in as `box` gives them. */
export function htmlText(html: string, box?: BoxMarkup): string {
  const out: string[] = [];
  const apart = new RegExp(APART);
  let at = 0;
  for (let found = apart.exec(html); found !== null; found = apart.exec(html)) {
    // An element of ours left out by its class starts at the "<" before its class attribute.
    const start = found[0].startsWith("<") ? found.index : html.lastIndexOf("<", found.index);
    if (start < at) continue;
    if (start > at) out.push(plainText(html.slice(at, start)));
    let end: number;
    if (found[0] === "<!--") {
      const close = html.indexOf("-->", start + 4);
      end = close === -1 ? html.length : close + 3;
    } else if (found[1] !== undefined) {
      end = afterEndTag(html, found[1], apart.lastIndex);
    } else if (found[2] !== undefined) {
      const markup = box ? box(found[2]) : null;
      if (markup !== null) out.push(boxText(markup));
      end = apart.lastIndex;
    } else {
      // Ours, never nested in an element of its kind: it ends at the first end tag of its name.
      const name = /^<([a-zA-Z][^\s/>]*)/.exec(html.slice(start, start + 32))?.[1] ?? "";
      end = afterEndTag(html, name, apart.lastIndex);
    }
    at = end;
    apart.lastIndex = end;
  }
  if (at < html.length) out.push(plainText(html.slice(at)));
  return out.join("");
}
