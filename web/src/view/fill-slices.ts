// Long work on the page's thread (putting a whole big book in the page) goes in slices: a slice
// takes steps until its budget is spent, then the window draws a frame and takes the reader's
// input before the next slice begins.

export interface SliceOptions {
  /** How long a slice may take steps, in milliseconds; the step that passes it ends the slice. */
  budgetMs: number;
  /** Resolves once the window has drawn its next frame. */
  nextFrame: () => Promise<void>;
  /** Called after each slice, before the frame (to show how far the work has got). */
  sliced?: () => void;
  now?: () => number;
}

/**
 * Calls `step` until it returns false (nothing was left to do), at least once per slice
 * whatever the slice has cost before it, so the work always moves on.
 */
export async function runInSlices(step: () => boolean, options: SliceOptions): Promise<void> {
  const now = options.now ?? (() => performance.now());
  for (;;) {
    const started = now();
    let more = true;
    do more = step();
    while (more && now() - started < options.budgetMs);
    options.sliced?.();
    if (!more) return;
    await options.nextFrame();
  }
}
