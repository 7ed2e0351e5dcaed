// Where the time of showing a book goes, for the window benchmark (bench/book-window.sh): the
// render pipeline sums the time of each stage here, and the sums are published as performance
// measures named "qm-<stage>" once per book. Costs two clock reads per file and per code block.

const totals = new Map<string, number>();

/** Adds `ms` to the running total of `stage`. */
export function addStageTime(stage: string, ms: number): void {
  totals.set(stage, (totals.get(stage) ?? 0) + ms);
}

/** Records one measure "qm-<stage>" of `ms`, ending now; does nothing where measures are missing. */
export function measureStage(stage: string, ms: number): void {
  try {
    const end = performance.now();
    performance.measure(`qm-${stage}`, { start: end - ms, end });
  } catch {
    // Older engines and test DOMs lack measures with explicit times; the figures are optional.
  }
}

/** Publishes every running total as a measure and starts again from zero. */
export function publishStageTimes(): void {
  for (const [stage, ms] of totals) measureStage(stage, ms);
  totals.clear();
}
