// Printing a big book puts all of it in the page first, a slice between the window's frames, then
// draws its diagrams for paper; a line shows the reader how far that has got, and the print
// dialog opens once all is in.

/** How many files are in the page (or diagrams drawn for paper), and of how many. */
export interface PrintProgress {
  done: number;
  total: number;
  stage?: PrintStage;
}

/** What is being made ready: the book's files, then its diagrams. */
export type PrintStage = "files" | "diagrams";

export interface PrintSteps {
  /** Puts the whole book in the page, telling `progress`; resolves to what to call once printed. */
  prepare(progress: (done: number, total: number, stage?: PrintStage) => void): Promise<() => void>;
  /** Opens the print dialog. */
  print(): Promise<unknown>;
  /** What the progress line shows; null while no print is being prepared. */
  progress: { value: PrintProgress | null };
}

/** Prints the whole book; asked again while it is being prepared, does nothing. */
export async function printEveryFile(steps: PrintSteps): Promise<void> {
  if (steps.progress.value !== null) return;
  steps.progress.value = { done: 0, total: 0 };
  let printed = (): void => {};
  try {
    printed = await steps.prepare((done, total, stage = "files") => {
      steps.progress.value = { done, total, stage };
    });
    await steps.print();
  } finally {
    steps.progress.value = null;
    printed();
  }
}
