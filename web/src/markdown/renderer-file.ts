// Which file a renderer renders, for the rules that are set once for every file (footnotes) but
// make ids that carry the file's slug.

const slugs = new WeakMap<object, string>();

/** Ties a file's renderer to the file's slug. */
export function tieRendererToFile(renderer: object, slug: string): void {
  slugs.set(renderer, slug);
}

/** The slug of the file `renderer` renders; "h" for the library's standard renderer. */
export function fileSlugOfRenderer(renderer: object): string {
  return slugs.get(renderer) ?? "h";
}
