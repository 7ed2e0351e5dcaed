// Long work on the page's thread, a slice per task, so that input and frames go on meanwhile.
import { yieldTask } from "../util/yield-task";

/** A slice ends once it has taken this long (the window's frames wait no longer than that). */
const SLICE_MS = 20;

/**
 * Calls `step` until it returns true (done), in slices of about `sliceMs`, giving the thread back
 * between slices. Stops early, with false, once `wanted` returns false between slices.
 */
export async function inSlices(
  step: () => boolean,
  wanted: () => boolean,
  sliceMs = SLICE_MS,
): Promise<boolean> {
  for (;;) {
    const started = performance.now();
    do {
      if (step()) return true;
    } while (performance.now() - started < sliceMs);
    await yieldTask();
    if (!wanted()) return false;
  }
}
