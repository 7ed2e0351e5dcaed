/**
 * The element of `container` a jump to `id` goes to: the one whose id is exactly `id`, else the
 * first, in document order, whose id ends with "--" + `id` (a bare heading slug reaches that
 * heading in the first file that has it). Ids are compared as text, so any characters work,
 * leading digits included.
 */
export function findTarget(container: ParentNode, id: string): Element | null {
  const suffix = `--${id}`;
  let bySuffix: Element | null = null;
  for (const element of container.querySelectorAll("[id]")) {
    if (element.id === id) return element;
    if (bySuffix === null && element.id.endsWith(suffix)) bySuffix = element;
  }
  return bySuffix;
}
