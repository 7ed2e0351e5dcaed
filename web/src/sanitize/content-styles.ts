// What a file's own inline styles may keep. Content styles its text and boxes (formulas and
// diagram labels need their inline styles), but it may not fetch anything with them: every
// declaration that could load a resource is dropped. Anything that spells a function name with
// escapes ("u\72l(") is dropped too, as the check reads the text as written. Where content sits
// is held by the book's own box (the stylesheet contains it), not here.

/** Functions whose arguments may name a resource the engine would load. */
const LOADING = /(?:url|image|image-set|cross-fade|element|src)\s*\(/i;

/**
 * The style attribute's value without any declaration that could load a resource or hide one
 * behind escapes; "" when nothing is left. Declarations are cut at every ";": a cut inside a
 * string only drops more, never lets a dropped piece through.
 */
export function cleanInlineStyle(value: string): string {
  if (!LOADING.test(value) && !value.includes("\\")) return value;
  return value
    .split(";")
    .filter((declaration) => !LOADING.test(declaration) && !declaration.includes("\\"))
    .join(";")
    .trim();
}
