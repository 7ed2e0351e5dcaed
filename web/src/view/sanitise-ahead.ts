// A book is shown before its files are sanitised: each part is sanitised when the view first puts
// it in. Printing needs every part of every file, and sanitising all of a big book takes the
// page's thread long enough for the reader to notice the wait after Ctrl+P. So once the book
// has been shown and the reader rests, the parts not made yet are made in small slices between
// the window's frames, never while the reader scrolls or types (find reads the files then).
// Other work for each file that a reader would otherwise wait for (find's texts of the files) is
// done first the same way.

import { htmlParts } from "../sanitize/lazy-html";

/** A slice sanitises parts for about this long ... */
export const SLICE_MS = 8;
/** ... then leaves the thread to the window for this long. */
export const PAUSE_MS = 24;
/** Nothing is sanitised ahead until the book has been shown for this long ... */
export const START_DELAY_MS = 2000;
/** ... nor within this long of the reader's last scroll, key or click. */
export const QUIET_MS = 400;

export interface AheadClock {
  now(): number;
  later(callback: () => void, ms: number): unknown;
  cancel(handle: unknown): void;
}

const realClock: AheadClock = {
  now: () => performance.now(),
  later: (callback, ms) => setTimeout(callback, ms),
  cancel: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Sanitises the parts of `files` ahead of need; call `stop` when another book is shown. */
export class SanitiseAhead {
  private file = 0;
  private part = 0;
  /** How many files the work before sanitising has been done for. */
  private primed = 0;
  private timer: unknown = null;
  private lastBusy = Number.NEGATIVE_INFINITY;
  private stopped = false;

  /** `before` is called for each file, in order, before any sanitising is done ahead. */
  constructor(
    private readonly files: readonly { html: string }[],
    private readonly clock: AheadClock = realClock,
    private readonly before?: (index: number) => void,
  ) {
    this.timer = clock.later(() => this.slice(), START_DELAY_MS);
  }

  /** The reader scrolled, typed or clicked: the next slice waits until the reader rests. */
  busy(): void {
    this.lastBusy = this.clock.now();
  }

  /** True once every part of every file has been made. */
  get done(): boolean {
    return this.file >= this.files.length;
  }

  stop(): void {
    this.stopped = true;
    this.clock.cancel(this.timer);
  }

  private slice(): void {
    if (this.stopped || this.done) return;
    const started = this.clock.now();
    const resting = started - this.lastBusy;
    if (resting < QUIET_MS) {
      this.timer = this.clock.later(() => this.slice(), QUIET_MS - resting);
      return;
    }
    while (!this.done && this.clock.now() - started < SLICE_MS) {
      if (this.before && this.primed < this.files.length) {
        this.before(this.primed);
        this.primed += 1;
        continue;
      }
      const parts = htmlParts(this.files[this.file] as { html: string });
      if (this.part < parts.partCount) {
        // Made on first read, kept by the file for whoever reads it next.
        parts.part(this.part);
        this.part += 1;
      } else {
        this.file += 1;
        this.part = 0;
      }
    }
    if (!this.done) this.timer = this.clock.later(() => this.slice(), PAUSE_MS);
    // The window benchmark prints a book once this mark says it is all sanitised.
    else performance.mark("qm-sanitised");
  }
}
