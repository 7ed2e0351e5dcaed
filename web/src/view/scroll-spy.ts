// Finds the heading or file start the reader is at, cheaply enough for books of thousands of
// headings: positions are measured once per layout and searched by bisection on every frame.

/** The reading line lies this far below the top edge of the scrolling container. */
export const READING_LINE_PX = 80;

/** Elements that can become current: headings and file anchors made by the renderer. */
export const SPY_TARGETS = ".qm-heading[id], .qm-file-anchor[id]";

/**
 * Index of the last element before the first one whose top lies below `line`, or -1 when even
 * the first lies below it. `tops` must be non-decreasing; a running maximum of the real tops is,
 * and bisecting it stops at exactly the element where a walk in document order would stop.
 */
export function lastAtOrAbove(tops: readonly number[], line: number): number {
  let low = 0;
  let high = tops.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if ((tops[mid] as number) <= line) low = mid + 1;
    else high = mid;
  }
  return low - 1;
}

/**
 * The targets of one container with their tops in content coordinates (independent of the scroll
 * offset). Measured lazily after `invalidate`, which the view calls for a new book and whenever
 * the article changes size or files are put in or taken out (window resize, font settings, images
 * or diagrams appearing). Only files near the view have their contents in the page, so a
 * measurement reads a few hundred positions even in a big book.
 */
export class SpyPositions {
  private elements: Element[] = [];
  private tops: number[] = [];
  private measured = false;

  invalidate(): void {
    this.measured = false;
  }

  /** The id of the current element in `container`, or undefined when none is at or above the line. */
  current(container: HTMLElement): string | undefined {
    if (!this.measured) this.measure(container);
    const index = lastAtOrAbove(this.tops, container.scrollTop + READING_LINE_PX);
    return this.elements[index]?.id;
  }

  private measure(container: HTMLElement): void {
    const origin = container.getBoundingClientRect().top - container.scrollTop;
    const elements: Element[] = [];
    const tops: number[] = [];
    let highest = -Infinity;
    for (const element of container.querySelectorAll(SPY_TARGETS)) {
      highest = Math.max(highest, element.getBoundingClientRect().top - origin);
      elements.push(element);
      tops.push(highest);
    }
    this.elements = elements;
    this.tops = tops;
    this.measured = true;
  }
}

/**
 * Coalesces calls to one run of `task` in the next animation frame: calls made before that frame
 * do nothing more.
 */
export function frameCoalescer(
  task: () => void,
  request: (callback: () => void) => number = (callback) => requestAnimationFrame(callback),
  cancelRequest: (handle: number) => void = (handle) => cancelAnimationFrame(handle),
): { schedule(): void; cancel(): void } {
  let handle: number | null = null;
  return {
    schedule() {
      if (handle !== null) return;
      handle = request(() => {
        handle = null;
        task();
      });
    },
    cancel() {
      if (handle !== null) cancelRequest(handle);
      handle = null;
    },
  };
}
