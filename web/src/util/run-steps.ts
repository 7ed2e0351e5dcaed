// Work done a step at a time (a generator that yields between steps) can also be run in one piece.

/** Runs `steps` to the end and returns what it returns. */
export function runToEnd<T>(steps: Generator<void, T, void>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}
