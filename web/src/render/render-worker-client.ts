// The page's side of the render worker: sends files to be parsed and hands back the replies. When
// the worker cannot start or fails, every file still waiting (and every later one) is answered
// with null, which tells the caller to parse the file on the page instead.
import type { PendingBoxes } from "./code-boxes";
import type { Highlighting } from "./parse-file";
import type { WorkerMessage, WorkerReply, WorkerRequest } from "./render-protocol";

/** What the client needs of a worker (a real Worker, or a stand-in in tests). */
export interface WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  onmessageerror: ((event: MessageEvent) => void) | null;
  postMessage(message: WorkerRequest): void;
  terminate(): void;
}

/** The worker's reply, or null when the work must be done on the page. */
export type WorkerOutcome = WorkerReply | null;

/**
 * How long the worker may stay silent while requests wait before it counts as failed. It answers
 * one request after another, each within a second or so even for a large file; a worker that
 * says nothing for this long is stuck, and the page takes over rather than wait forever.
 */
export const SILENCE_LIMIT_MS = 20_000;

/** Talks to one render worker for the page's life, or until the worker fails. */
export class RenderWorkerClient {
  private worker: WorkerLike | null;
  private nextId = 0;
  private readonly waiting = new Map<number, (outcome: WorkerOutcome) => void>();
  private watchdog: ReturnType<typeof setTimeout> | undefined;
  private markStarted: () => void = () => {};
  /** Settles once the worker's script runs, or once the worker has failed. */
  readonly started = new Promise<void>((resolve) => (this.markStarted = resolve));

  constructor(worker: WorkerLike) {
    this.worker = worker;
    worker.onmessage = (event) => {
      const message = event.data as WorkerMessage;
      if ("ready" in message) this.markStarted();
      else this.answer(message);
    };
    // A script that did not load, an error nothing caught, a reply that could not be read: the
    // worker is not trusted with anything more.
    worker.onerror = () => this.lose();
    worker.onmessageerror = () => this.lose();
  }

  /** False once the worker has failed. */
  get alive(): boolean {
    return this.worker !== null;
  }

  /** Asks the worker to parse one file; resolves with its reply, never rejects. */
  parse(name: string, content: string, highlighting: Highlighting): Promise<WorkerOutcome> {
    return this.ask((id) => ({ id, kind: "parse", name, content, highlighting }));
  }

  /** Asks the worker to highlight one file's code blocks; resolves with its reply, never rejects. */
  highlight(code: PendingBoxes): Promise<WorkerOutcome> {
    return this.ask((id) => ({ id, kind: "highlight", code }));
  }

  private ask(request: (id: number) => WorkerRequest): Promise<WorkerOutcome> {
    const worker = this.worker;
    if (worker === null) return Promise.resolve(null);
    const id = this.nextId;
    this.nextId += 1;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      // A watch already running keeps its time: the worker is still on earlier requests.
      if (this.watchdog === undefined) this.watch();
      try {
        worker.postMessage(request(id));
      } catch {
        this.lose();
      }
    });
  }

  /** Counts the worker's silence from now while requests wait. */
  private watch(): void {
    clearTimeout(this.watchdog);
    this.watchdog =
      this.waiting.size > 0 ? setTimeout(() => this.lose(), SILENCE_LIMIT_MS) : undefined;
  }

  private answer(reply: WorkerReply): void {
    const resolve = this.waiting.get(reply.id);
    if (resolve === undefined) return;
    this.waiting.delete(reply.id);
    this.watch();
    resolve(reply);
  }

  private lose(): void {
    clearTimeout(this.watchdog);
    this.watchdog = undefined;
    this.markStarted();
    this.worker?.terminate();
    this.worker = null;
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    for (const resolve of waiting) resolve(null);
  }
}

/** Starts the render worker; null where workers are missing or this one cannot be made. */
export function startRenderWorker(): RenderWorkerClient | null {
  if (typeof Worker === "undefined") return null;
  try {
    const worker = new Worker(new URL("./render-worker.ts", import.meta.url), { type: "module" });
    return new RenderWorkerClient(worker);
  } catch {
    return null;
  }
}
