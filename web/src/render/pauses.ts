// The pauses of one renderFiles call, for work that should start right after one (the opening
// files' HTML waits for one, so that the progress line has just moved on when it starts).

/** The pauses of one renderFiles call. */
export class Pauses {
  private waiting: (() => void)[] = [];
  private over = false;

  /** Settles at the next pause, or at once when the call makes no more pauses. */
  next(): Promise<void> {
    if (this.over) return Promise.resolve();
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  /** A pause has just been made; `last` when there will be no more. */
  reached(last: "last" | "more" = "more"): void {
    this.over = last === "last";
    const waiting = this.waiting;
    this.waiting = [];
    for (const resolve of waiting) resolve();
  }
}
