// Every move of the book's view goes through here: sidebar entries, links, the button back to the
// top, find results, Home and End, the reader's place kept over a reload. The book holds only the
// files near the view, each of the others as an empty section of an estimated height, so a
// position worked out before the move is only a guess. A move therefore aims at the target as it
// is in each frame: it scrolls by however far the target still is from where it must land, and
// once there it holds the target in place while files above it go in or come out, diagrams are
// drawn and blocks set aside are shown again, until the page has stayed put for a while or the
// reader takes over.

import { onReaderInput } from "./reader-input";

/** What a move goes to: an element, a stretch of text, or the very start or end of the book. */
export type MoveTarget = Element | Range | "start" | "end";

export interface MoveOptions {
  /** Animate the last stretch of the way (a far target is first come near at once). */
  smooth?: boolean;
  /**
   * Where the target's top lands, in pixels below the view's top edge; by default the element's
   * own `scroll-margin-top` (headings keep a little room above them), else none.
   */
  margin?: number;
}

/** How long the animated stretch of a smooth move takes. */
export const SMOOTH_MS = 260;
/** A smooth move to a target further than this many views away comes near at once first. */
const FAR_VIEWS = 2;
/** After landing the target is held in place until nothing has moved it for this long ... */
export const HOLD_QUIET_MS = 700;
/** ... and at most this long after landing. */
export const HOLD_MAX_MS = 5000;
/** Offsets closer than this count as landed (layout works in fractions of a pixel). */
const LANDED_PX = 0.5;

type Frame = (callback: () => void) => number;

/** The top edge of `target` in the viewport. */
function topOf(target: Element | Range): number {
  if (target instanceof Element) return target.getBoundingClientRect().top;
  // A stretch of text may start at the end of one line: its first box is where it starts.
  const first = target.getClientRects()[0];
  return (first ?? target.getBoundingClientRect()).top;
}

function connected(target: Element | Range): boolean {
  return target instanceof Element ? target.isConnected : target.startContainer.isConnected;
}

function scrollMargin(target: Element | Range): number {
  if (!(target instanceof Element)) return 0;
  const margin = parseFloat(getComputedStyle(target).scrollMarginTop);
  return Number.isFinite(margin) ? margin : 0;
}

function ease(t: number): number {
  return 1 - (1 - t) ** 3;
}

/** Moves `container`'s view; one move at a time, a new move ends the last. */
export class BookMover {
  private ending: (() => void) | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly frame: Frame = (callback) => requestAnimationFrame(callback),
    private readonly now: () => number = () => performance.now(),
  ) {}

  /** True while a move is under way or holding its target in place. */
  get moving(): boolean {
    return this.ending !== null;
  }

  /**
   * Moves the view so that `target` lands `margin` below its top edge (the start at the top, the
   * end at the bottom) and holds it there. Input by the reader ends the move at once, so a reader
   * who scrolls away is never pulled back.
   */
  moveTo(target: MoveTarget, options: MoveOptions = {}): void {
    this.stop();
    const container = this.container;
    let margin = 0;
    /** How far the view still has to scroll, this frame. */
    const distance = (): number => {
      if (target === "start") return -container.scrollTop;
      if (target === "end") {
        return container.scrollHeight - container.clientHeight - container.scrollTop;
      }
      return topOf(target) - container.getBoundingClientRect().top - margin;
    };
    /** Scrolls by `by`; false when the view could not move (the book's edge). */
    const scrollBy = (by: number): boolean => {
      const before = container.scrollTop;
      container.scrollTop = before + by;
      return container.scrollTop !== before;
    };

    let active = true;
    let unsubscribe = (): void => {};
    this.ending = () => {
      active = false;
      unsubscribe();
    };

    // Nothing is measured before the first frame: the target's file has usually just gone in,
    // and laying it out belongs to the frame, not to the task that put it in.
    let started = Number.NaN;
    let eased = 0;
    let landedAt = Number.NaN;
    let lastMoved = Number.NaN;

    const begin = (time: number): void => {
      started = lastMoved = time;
      margin = typeof target === "string" ? 0 : (options.margin ?? scrollMargin(target));
      // Input from now on is the reader's: the key press or click that asked for this move has
      // been delivered, and must not end it.
      unsubscribe = onReaderInput(container, () => this.stop());
      const remaining = distance();
      const view = Math.max(1, container.clientHeight);
      if (!options.smooth) {
        if (Math.abs(remaining) > LANDED_PX) scrollBy(remaining);
        landedAt = time;
      } else if (Math.abs(remaining) > FAR_VIEWS * view) {
        scrollBy(remaining - Math.sign(remaining) * view);
      }
    };

    const tick = (): void => {
      if (!active) return;
      if (typeof target !== "string" && !connected(target)) {
        this.stop();
        return;
      }
      const time = this.now();
      if (Number.isNaN(started)) {
        begin(time);
        this.frame(tick);
        return;
      }
      const remaining = distance();
      if (Number.isNaN(landedAt)) {
        // The animated stretch: the share of the way left that the curve covers this frame,
        // applied to where the target is now, so that the view ends exactly on it.
        const t = Math.min(1, (time - started) / SMOOTH_MS);
        const next = ease(t);
        const share = t >= 1 ? 1 : (next - eased) / (1 - eased);
        eased = next;
        scrollBy(remaining * share);
        if (t >= 1) landedAt = lastMoved = time;
      } else if (Math.abs(remaining) > LANDED_PX) {
        if (scrollBy(remaining)) lastMoved = time;
      }
      if (
        !Number.isNaN(landedAt) &&
        (time - lastMoved >= HOLD_QUIET_MS || time - landedAt >= HOLD_MAX_MS)
      ) {
        this.stop();
        return;
      }
      this.frame(tick);
    };
    this.frame(tick);
  }

  /** Ends the move under way, if any; the view stays where it is. */
  stop(): void {
    const ending = this.ending;
    this.ending = null;
    ending?.();
  }
}
