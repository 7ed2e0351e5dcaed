// Work that should not lengthen the frame the window is about to draw waits until it is drawn.

/** Resolves in a task after the window's next frame, or after a moment when none comes (hidden). */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    let waiting = true;
    const next = (): void => {
      if (!waiting) return;
      waiting = false;
      setTimeout(resolve, 0);
    };
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(next);
    setTimeout(next, 100);
  });
}
