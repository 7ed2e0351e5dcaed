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

/** A file of the book; its contents are laid out only near the view (content-visibility). */
export const SPY_SECTION = ".qm-file";

/**
 * False when `element` lies in a file whose contents the engine skipped because it is far from the
 * view. Needs only style, so asking costs no layout; engines without the check lay out everything.
 */
function laidOut(element: Element): boolean {
  return typeof element.checkVisibility !== "function"
    ? true
    : element.checkVisibility({ contentVisibilityAuto: true });
}

/**
 * The targets of one container with their tops in content coordinates (independent of the scroll
 * offset). Measured lazily after `invalidate`, which the view calls for a new book and whenever
 * the article's size changes (window resize, font settings, images or diagrams appearing).
 *
 * Asking for the position of an element in a skipped file would make the engine lay that file out,
 * and measuring every heading of a big book would lay out all of it. So the targets of a skipped
 * file all take the file's top. Once the reading line falls inside such a file, which by then is
 * near the view, its targets are measured as soon as the engine has laid it out; until then the
 * answer is the file's start and `pending` is true, so the caller asks again next frame.
 */
export class SpyPositions {
  private elements: Element[] = [];
  private tops: number[] = [];
  /** Per target: the index of its file's first target when that file was skipped, else -1. */
  private skippedFrom: number[] = [];
  private measured = false;
  private waiting = false;

  invalidate(): void {
    this.measured = false;
  }

  /** True when the last answer was a skipped file's start, to be refined once it is laid out. */
  get pending(): boolean {
    return this.waiting;
  }

  /** The id of the current element in `container`, or undefined when none is at or above the line. */
  current(container: HTMLElement): string | undefined {
    if (!this.measured) this.measure(container);
    const line = container.scrollTop + READING_LINE_PX;
    let index = lastAtOrAbove(this.tops, line);
    let first = this.skippedFrom[index] ?? -1;
    if (first >= 0 && laidOut(this.elements[first] as Element)) {
      this.measure(container);
      index = lastAtOrAbove(this.tops, line);
      first = this.skippedFrom[index] ?? -1;
    }
    this.waiting = first >= 0;
    return this.elements[this.waiting ? first : index]?.id;
  }

  private measure(container: HTMLElement): void {
    const origin = container.getBoundingClientRect().top - container.scrollTop;
    const elements: Element[] = [];
    const tops: number[] = [];
    const skippedFrom: number[] = [];
    let highest = -Infinity;
    let section: Element | null = null;
    let sectionTop = 0;
    let sectionFirst = -1;
    for (const element of container.querySelectorAll(SPY_TARGETS)) {
      const own = element.closest(SPY_SECTION);
      if (own !== section) {
        section = own;
        sectionFirst = own !== null && !laidOut(element) ? elements.length : -1;
        if (own !== null && sectionFirst >= 0) {
          sectionTop = own.getBoundingClientRect().top - origin;
        }
      }
      const top = sectionFirst >= 0 ? sectionTop : element.getBoundingClientRect().top - origin;
      highest = Math.max(highest, top);
      elements.push(element);
      tops.push(highest);
      skippedFrom.push(sectionFirst);
    }
    this.elements = elements;
    this.tops = tops;
    this.skippedFrom = skippedFrom;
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
