// Which of a view's blocks to work on first: those on screen, then the rest in document order.

/** Whether the element's box meets the window's view. */
function onScreen(element: Element): boolean {
  const box = element.getBoundingClientRect();
  const height = typeof window === "undefined" ? 0 : window.innerHeight;
  return box.bottom > 0 && box.top < height && (box.width > 0 || box.height > 0);
}

/** The blocks on screen first, then the others; each group keeps document order. */
export function screenFirst<T extends Element>(
  blocks: readonly T[],
): { order: T[]; shown: number } {
  const shown = blocks.filter(onScreen);
  if (shown.length === 0 || shown.length === blocks.length) return { order: [...blocks], shown: 0 };
  const rest = blocks.filter((block) => !shown.includes(block));
  return { order: [...shown, ...rest], shown: shown.length };
}
