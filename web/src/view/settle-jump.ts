// Jumps that land exactly in a book whose files are laid out only near the view. A smooth scroll
// aims at the target's position as it is when the scroll starts; files passed on the way are then
// laid out and take their real heights in place of estimates, so the scroll can end off target.
// Once it has come to rest the target is scrolled to again, without animation, until it stays put.

import { onReaderInput } from "./reader-input";

/** Frames without movement after which a smooth scroll counts as finished. */
export const REST_FRAMES = 3;
/** Corrections at most, and frames at most to wait for the scroll to come to rest. */
export const MAX_CORRECTIONS = 3;
export const MAX_WAIT_FRAMES = 300;

/**
 * Scrolls `target` smoothly to the top of `container`, then corrects the position once the scroll
 * has come to rest. Input by the reader on the container (wheel, pointer, keys, touch) ends the
 * corrections, so a reader who scrolls away is never pulled back. Returns a function that ends
 * them too (the next jump calls it).
 */
export function settleJump(
  container: HTMLElement,
  target: Element,
  request: (callback: () => void) => number = (callback) => requestAnimationFrame(callback),
): () => void {
  let active = true;
  let last = container.scrollTop;
  let still = 0;
  let waited = 0;
  let corrections = 0;

  const stop = (): void => {
    active = false;
    unsubscribe();
  };
  const unsubscribe = onReaderInput(container, stop);

  const tick = (): void => {
    if (!active) return;
    const now = container.scrollTop;
    still = now === last ? still + 1 : 0;
    last = now;
    waited += 1;
    if (still < REST_FRAMES && waited < MAX_WAIT_FRAMES) {
      request(tick);
      return;
    }
    target.scrollIntoView({ block: "start" });
    corrections += 1;
    const moved = container.scrollTop !== now;
    if (!moved || corrections >= MAX_CORRECTIONS || !target.isConnected) {
      stop();
      return;
    }
    last = container.scrollTop;
    still = 0;
    waited = 0;
    request(tick);
  };

  target.scrollIntoView({ behavior: "smooth", block: "start" });
  request(tick);
  return stop;
}
