// Whether a file may hold an element with a given id, told from its text alone: a jump to an id
// fills only the files that may hold it, instead of every file of the book.

/** How the serialised HTML writes `text` inside a double-quoted attribute value. */
function attributeText(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/"/g, "&quot;")
    .replace(/\u00a0/g, "&nbsp;");
}

const longestPart = (parts: string[]): string =>
  parts.reduce((longest, part) => (part.length > longest.length ? part : longest), "");

/**
 * Text that a file's sanitised HTML must contain if one of its elements has the id `id` (exact)
 * or an id ending in `id` (suffix). Engines differ on escaping "<" and ">" in attributes, so
 * around those only the id's longest stretch without them is looked for.
 */
export function idNeedle(id: string, match: "exact" | "suffix"): string {
  if (/[<>]/.test(id)) return longestPart(attributeText(id).split(/[<>]/));
  return match === "exact" ? `id="${attributeText(id)}"` : `${attributeText(id)}"`;
}

const regExpText = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * Whether a file's markup before sanitising may hold an element whose id is `id` (exact) or ends
 * with `id` (suffix): an id attribute with that value, quoted either way or not at all. An id with
 * characters that markup may write as entities is only looked for by its longest stretch without
 * them. A file it wrongly names only costs filling it.
 */
export function draftMayHoldId(draft: string, id: string, match: "exact" | "suffix"): boolean {
  if (/[&"'<>\s]/.test(id)) return draft.includes(longestPart(id.split(/[&"'<>\s]/)));
  const before = match === "exact" ? "" : "[^\"'\\s>]*";
  return new RegExp(`\\bid\\s*=\\s*["']?${before}${regExpText(id)}["'\\s/>]`, "i").test(draft);
}
