// The page's side of the render worker: sends files to be parsed and hands back the replies. When
// the worker cannot start, every file still waiting (and every later one) is answered with null,
// which tells the caller to parse the file on the page instead. A worker that has started and then
// stays silent too long, or dies, is stuck on the request it took first: that request is answered
// with an error (its file shows as a failed one), never redone on the page, where the same input
// would freeze the window; a fresh worker takes the others.
import type { PendingBoxes } from "../sanitize/sanitizer-bypass";
import type { Highlighting } from "../render/parse-file";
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
 * How long the worker may stay silent while requests wait before it counts as stuck. It answers
 * one request after another, each within a second or so even for a large file on a busy machine;
 * a worker that says nothing for this long is caught in a pathological input.
 */
export const SILENCE_LIMIT_MS = 6_000;

/** The error a request is answered with when the worker got stuck on it. */
export const STUCK_ERROR = "時間内に表示を準備できませんでした。";

/** Makes a fresh worker to replace a stuck one; null when none can be made. */
export type WorkerFactory = () => WorkerLike | null;

/** Talks to one render worker for the page's life, or until the worker fails. */
export class RenderWorkerClient {
  private worker: WorkerLike | null;
  private nextId = 0;
  private readonly waiting = new Map<
    number,
    { request: WorkerRequest; resolve: (outcome: WorkerOutcome) => void }
  >();
  private watchdog: ReturnType<typeof setTimeout> | undefined;
  /** Whether the current worker has said anything, so its script runs. */
  private ready = false;
  private markStarted: () => void = () => {};
  /** Settles once the worker's script runs, or once the worker has failed. */
  readonly started = new Promise<void>((resolve) => (this.markStarted = resolve));

  constructor(
    worker: WorkerLike,
    private readonly restart: WorkerFactory | null = null,
  ) {
    this.worker = worker;
    this.attach(worker);
  }

  private attach(worker: WorkerLike): void {
    worker.onmessage = (event) => {
      if (worker !== this.worker) return;
      const message = event.data as WorkerMessage;
      this.ready = true;
      if ("ready" in message) this.markStarted();
      else if ("alive" in message) this.watch();
      else this.answer(message);
    };
    // A script that did not load is not trusted with anything more; one that ran and then failed
    // (an error nothing caught, a reply that could not be read) failed on its oldest request.
    const failed = () => {
      if (worker !== this.worker) return;
      if (this.ready) this.stuck();
      else this.lose();
    };
    worker.onerror = failed;
    worker.onmessageerror = failed;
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
    const message = request(id);
    return new Promise((resolve) => {
      this.waiting.set(id, { request: message, resolve });
      // A watch already running keeps its time: the worker is still on earlier requests.
      if (this.watchdog === undefined) this.watch();
      try {
        worker.postMessage(message);
      } catch {
        this.lose();
      }
    });
  }

  /**
   * Counts the worker's silence from now while requests wait. A worker silent since it was made
   * never started: the page takes its work. One that has spoken and falls silent is stuck.
   */
  private watch(): void {
    clearTimeout(this.watchdog);
    this.watchdog =
      this.waiting.size > 0
        ? setTimeout(() => (this.ready ? this.stuck() : this.lose()), SILENCE_LIMIT_MS)
        : undefined;
  }

  private answer(reply: WorkerReply): void {
    const waiting = this.waiting.get(reply.id);
    if (waiting === undefined) return;
    this.waiting.delete(reply.id);
    this.watch();
    waiting.resolve(reply);
  }

  /**
   * The worker is stuck on (or died of) its oldest request: that one fails, and a fresh worker
   * takes the others; without one, they go back to the page.
   */
  private stuck(): void {
    clearTimeout(this.watchdog);
    this.watchdog = undefined;
    const oldest = Math.min(...this.waiting.keys());
    const culprit = this.waiting.get(oldest);
    this.waiting.delete(oldest);
    this.worker?.terminate();
    this.worker = null;
    this.ready = false;
    culprit?.resolve({ id: oldest, ok: false, error: STUCK_ERROR });
    let fresh: WorkerLike | null = null;
    try {
      fresh = this.restart?.() ?? null;
    } catch {
      fresh = null;
    }
    if (fresh === null) {
      this.lose();
      return;
    }
    this.worker = fresh;
    this.attach(fresh);
    try {
      for (const { request } of this.waiting.values()) fresh.postMessage(request);
    } catch {
      this.lose();
      return;
    }
    this.watch();
  }

  private lose(): void {
    clearTimeout(this.watchdog);
    this.watchdog = undefined;
    this.markStarted();
    this.worker?.terminate();
    this.worker = null;
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    for (const { resolve } of waiting) resolve(null);
  }
}

/** Starts the render worker; null where workers are missing or this one cannot be made. */
export function startRenderWorker(): RenderWorkerClient | null {
  if (typeof Worker === "undefined") return null;
  const make = (): WorkerLike | null => {
    try {
      return new Worker(new URL("./render-worker.ts", import.meta.url), { type: "module" });
    } catch {
      return null;
    }
  };
  const worker = make();
  return worker === null ? null : new RenderWorkerClient(worker, make);
}
