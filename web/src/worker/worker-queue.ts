// The order in which the render worker answers: as the requests came, except that a file's code
// is highlighted a slice at a time, with one waiting parse request answered between two slices.
// A file full of code takes the worker a while; done in one piece, the files behind it would wait,
// and the progress line with them.
import {
  answerRequest,
  answerStepwise,
  type WorkerReply,
  type WorkerRequest,
} from "./render-protocol";

/** How long one slice of highlighting runs before a waiting parse request gets its turn. */
const HIGHLIGHT_SLICE_MS = 15;

export interface WorkerQueueDeps {
  /** Sends a reply to the page. */
  post(reply: WorkerReply): void;
  /** Settles in a later task, once messages that came meanwhile have been taken. */
  nextTask(): Promise<void>;
  /** Milliseconds, for the slices. */
  now(): number;
  /** Tells the page, between slices, that the worker is working (not stuck). */
  alive?(): void;
}

/** The worker's requests waiting to be answered, and the one under way. */
export class WorkerQueue {
  private readonly waiting: WorkerRequest[] = [];
  private running = false;

  constructor(private readonly deps: WorkerQueueDeps) {}

  /** Takes a request; its reply is posted once it is answered. */
  take(request: WorkerRequest): void {
    this.waiting.push(request);
    if (!this.running) void this.run();
  }

  private async run(): Promise<void> {
    this.running = true;
    try {
      for (let request = this.waiting.shift(); request; request = this.waiting.shift()) {
        await this.answer(request);
      }
    } finally {
      this.running = false;
    }
  }

  // A parse is one step; a highlight goes on slice after slice until it is done.
  private async answer(request: WorkerRequest): Promise<void> {
    const steps = answerStepwise(request);
    for (;;) {
      const started = this.deps.now();
      let step = steps.next();
      while (!step.done && this.deps.now() - started < HIGHLIGHT_SLICE_MS) step = steps.next();
      if (step.done) {
        this.deps.post(step.value);
        return;
      }
      this.deps.alive?.();
      await this.deps.nextTask();
      this.answerOneParse();
    }
  }

  private answerOneParse(): void {
    const index = this.waiting.findIndex((request) => request.kind === "parse");
    const [parse] = index < 0 ? [] : this.waiting.splice(index, 1);
    if (parse) this.deps.post(answerRequest(parse));
  }
}
