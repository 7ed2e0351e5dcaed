// Cuts a file's HTML between its top-level elements, so that a very large file can be put into
// the page a piece at a time, each piece parsed on its own yet building the same elements as the
// whole. The HTML is the engine's own serialisation (every element closed, attribute values in
// double quotes, "<" in text escaped), which a scan of its tags can follow; raw-text elements are
// skipped whole. Where the scan loses its footing the HTML stays in one piece.

const VOID_ELEMENTS = new Set([
  "area",
  "base",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "link",
  "meta",
  "source",
  "track",
  "wbr",
]);
const RAW_TEXT_ELEMENTS = new Set([
  "iframe",
  "noembed",
  "noframes",
  "noscript",
  "plaintext",
  "script",
  "style",
  "xmp",
]);
const TAG = /<!--[\s\S]*?-->|<(\/?)([a-zA-Z][^\s/>]*)(?:\s+[^\s=>/]+(?:="[^"]*")?)*\s*\/?>/g;

/**
 * `html` cut after top-level elements into pieces of at least `size` characters (the last may be
 * shorter); joined, the pieces give `html` back.
 */
export function htmlPieces(html: string, size: number): string[] {
  if (html.length <= size) return [html];
  const pieces: string[] = [];
  const tag = new RegExp(TAG.source, "g");
  let depth = 0;
  let start = 0;
  for (let match = tag.exec(html); match !== null; match = tag.exec(html)) {
    const [text, closing, rawName] = match;
    if (rawName === undefined) continue;
    const name = rawName.toLowerCase();
    if (closing) {
      depth -= 1;
      if (depth < 0) return [html];
    } else if (RAW_TEXT_ELEMENTS.has(name)) {
      const end = html.toLowerCase().indexOf(`</${name}>`, match.index + text.length);
      if (end < 0) return [html];
      tag.lastIndex = end + name.length + 3;
    } else if (!VOID_ELEMENTS.has(name)) {
      depth += 1;
    }
    if (depth === 0 && tag.lastIndex - start >= size) {
      pieces.push(html.slice(start, tag.lastIndex));
      start = tag.lastIndex;
    }
  }
  if (depth !== 0) return [html];
  if (start < html.length) pieces.push(html.slice(start));
  return pieces;
}
