// The text of a file from its sanitised HTML, without putting it in a page: tags stripped,
// entities decoded, what no reader reads left out (see text-rules.ts), as the page's text nodes
// would hold it. The HTML is the sanitiser's serialisation (or markup in exactly that form): every
// element that is not void has its end tag, so an element left out ends where its end tag says.
import { LINE_BREAK, RAW_TEXT_TAGS, SKIPPED_CLASSES, SKIPPED_TAGS, VOID_TAGS } from "./text-rules";

const NAMED: Readonly<Record<string, string>> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: "\u00a0",
};

const ENTITY = /&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z][a-zA-Z0-9]*);/g;

/** Text with its character references decoded (the serialiser writes only a few of them). */
export function decodeEntities(text: string): string {
  return text.replace(ENTITY, (whole, name: string) => {
    if (name.startsWith("#")) {
      const code =
        name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16) : Number(name.slice(1));
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "\ufffd";
    }
    return NAMED[name] ?? whole;
  });
}

const TAG_NAME = /[a-zA-Z][^\s/>]*/y;
const TAG_END = /[>"']/g;
const CLASS_ATTRIBUTE = /\sclass\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/i;

/** Where the tag that starts at `from` (just after its name) ends: the index after its `>`. */
function tagEnd(html: string, from: number): number {
  TAG_END.lastIndex = from;
  for (;;) {
    const found = TAG_END.exec(html);
    if (found === null) return html.length;
    if (found[0] === ">") return found.index + 1;
    const close = html.indexOf(found[0], found.index + 1);
    if (close === -1) return html.length;
    TAG_END.lastIndex = close + 1;
  }
}

function hasSkippedClass(tag: string): boolean {
  if (!tag.includes("qm-")) return false;
  const match = CLASS_ATTRIBUTE.exec(tag);
  const value = match?.[1] ?? match?.[2] ?? match?.[3];
  if (value === undefined) return false;
  return value.split(/\s+/).some((name) => SKIPPED_CLASSES.includes(name));
}

/** The text a reader reads in `html`. */
export function htmlText(html: string): string {
  const out: string[] = [];
  // The element being left out, and how deep inside it the markup is.
  let skipped: string | null = null;
  let depth = 0;
  // A line feed right after these start tags is no part of their text.
  let dropLineFeed = false;
  let at = 0;
  while (at < html.length) {
    const open = html.indexOf("<", at);
    const end = open === -1 ? html.length : open;
    if (end > at && skipped === null) {
      let text = html.slice(at, end);
      if (dropLineFeed && text.startsWith("\n")) text = text.slice(1);
      out.push(text.includes("&") ? decodeEntities(text) : text);
    }
    dropLineFeed = false;
    if (open === -1) break;
    const next = html.charCodeAt(open + 1);
    if (html.startsWith("<!--", open)) {
      const close = html.indexOf("-->", open + 4);
      at = close === -1 ? html.length : close + 3;
      continue;
    }
    if (next === 0x21 /* ! */ || next === 0x3f /* ? */) {
      const close = html.indexOf(">", open);
      at = close === -1 ? html.length : close + 1;
      continue;
    }
    const closing = next === 0x2f; /* / */
    TAG_NAME.lastIndex = open + (closing ? 2 : 1);
    const nameMatch = TAG_NAME.exec(html);
    if (nameMatch === null) {
      // A "<" that starts no tag is text.
      if (skipped === null) out.push("<");
      at = open + 1;
      continue;
    }
    const name = nameMatch[0].toLowerCase();
    const after = tagEnd(html, TAG_NAME.lastIndex);
    at = after;
    if (closing) {
      if (skipped === name && --depth === 0) skipped = null;
      continue;
    }
    if (RAW_TEXT_TAGS.has(name)) {
      // Its contents are text up to its own end tag, whatever they look like.
      const endTag = new RegExp(`</${name}[\\s/>]`, "ig");
      endTag.lastIndex = after;
      const found = endTag.exec(html);
      at = found === null ? html.length : tagEnd(html, found.index + 2 + name.length);
      continue;
    }
    if (VOID_TAGS.has(name)) {
      if (name === "br" && skipped === null) out.push(LINE_BREAK);
      continue;
    }
    if (skipped !== null) {
      if (name === skipped) depth += 1;
      continue;
    }
    if (SKIPPED_TAGS.has(name) || hasSkippedClass(html.slice(open, after))) {
      skipped = name;
      depth = 1;
      continue;
    }
    dropLineFeed = name === "pre" || name === "listing";
  }
  return out.join("");
}
