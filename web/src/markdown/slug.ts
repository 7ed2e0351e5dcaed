// The id scheme that the sidebar, the document view and in-document links rely on.

// JavaScript's \s is exactly the white-space set the ids are defined with: tab, line feed,
// vertical tab, form feed, carriage return, space, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000 and U+FEFF; trim() uses the same set.
const WHITE_SPACE_RUN = /\s+/g;
// Tested per code point ("u" flag), so an astral character is kept or deleted whole.
const NOT_SLUG_CHAR = /[^\p{L}\p{N}_-]/gu;
const DASH_RUN = /-+/g;
const EDGE_DASHES = /^-|-$/g;
const MARKDOWN_ENDING = /\.md$/i;

/** The slug of any value: Unicode letters, numbers, "-" and "_"; "h" when nothing is left. */
export function slugify(value: unknown): string {
  const slug = String(value)
    .toLowerCase()
    .trim()
    .replace(WHITE_SPACE_RUN, "-")
    .replace(NOT_SLUG_CHAR, "")
    .replace(DASH_RUN, "-")
    .replace(EDGE_DASHES, "");
  return slug === "" ? "h" : slug;
}

/** The slug of a file name after removing one trailing ".md" in any letter case. */
export function fileSlug(name: string): string {
  return slugify(name.replace(MARKDOWN_ENDING, ""));
}

/** The id of a file's anchor element. */
export function fileAnchorId(slug: string): string {
  return `${slug}--__file__`;
}

/** The anchor element a file's HTML begins with; the id is a slug, so it needs no escaping. */
export function fileAnchorHtml(fileId: string): string {
  return `<a id="${fileId}" class="qm-file-anchor" aria-hidden="true"></a>`;
}

/**
 * Where the search for a free "base-n" goes on, per set of used ids and base. The numbers below it
 * were taken when last looked at, and ids are never given back, so they are taken still: twenty
 * thousand equal headings cost one look each, not twenty thousand.
 */
const nextSuffix = new WeakMap<Set<string>, Map<string, number>>();

/** The id for a heading: the first of base, base-2, base-3 ... not yet in `used`; it is added. */
export function claimHeadingId(fileSlugValue: string, text: string, used: Set<string>): string {
  const base = `${fileSlugValue}--${slugify(text)}`;
  let id = base;
  if (used.has(id)) {
    let suffixes = nextSuffix.get(used);
    if (suffixes === undefined) {
      suffixes = new Map();
      nextSuffix.set(used, suffixes);
    }
    let n = suffixes.get(base) ?? 2;
    for (id = `${base}-${n}`; used.has(id); id = `${base}-${n}`) n += 1;
    suffixes.set(base, n + 1);
  }
  used.add(id);
  return id;
}
