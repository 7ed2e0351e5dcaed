// How far the render worker parses ahead of the file the page takes, and taking its replies in
// book order.
import type { MarkdownFile } from "../api/types";
import type { RenderWorkerClient, WorkerOutcome } from "../worker/render-worker-client";
import type { SizedCache } from "../util/text-cache";
import { addStageTime } from "../util/stage-clock";
import { failedFile } from "./failed-file";
import { finishFile, type RenderedParts } from "./rendered-parts";

/** Files rendered between two pauses of the page. */
export const RENDER_BATCH_SIZE = 5;

/**
 * Files sent to the worker beyond the one the page is taking: at least two batches, and up to
 * `MAX_WORK_AHEAD` while they hold less than `WORK_AHEAD_CHARS` of Markdown. The page's own tasks
 * (the progress line, the opening text laid out) hold up its replies, while the worker parses a
 * small file quickly: with only two batches in hand it would sit idle much of the time. A call
 * given up leaves at most that much work behind.
 */
const WORK_AHEAD = 2 * RENDER_BATCH_SIZE;
const WORK_AHEAD_CHARS = 1_000_000;
const MAX_WORK_AHEAD = 10 * RENDER_BATCH_SIZE;

/** What the work ahead needs of the pipeline: its cache, and rendering on the page. */
export interface RenderedFiles {
  readonly cache: SizedCache<RenderedParts>;
  /** The key of `file` in the cache. */
  keyOf(file: MarkdownFile): string;
  /** The rendering of `file`, from the cache or made on the page. */
  renderHere(file: MarkdownFile): RenderedParts;
}

/** A request to the worker, and its reply once it has come. */
interface Pending {
  done: boolean;
  reply: WorkerOutcome;
  promise: Promise<WorkerOutcome>;
}

/** One renderFiles call's files in the worker: sent ahead, taken in order. */
export class WorkAhead<F extends MarkdownFile> {
  private readonly pending: (Pending | undefined)[] = [];
  private sent = 0;

  constructor(
    private readonly worker: RenderWorkerClient,
    private readonly files: readonly F[],
    private readonly rendered: RenderedFiles,
  ) {}

  /** File `index` rendered: from the cache, from the worker's reply, or here without a worker. */
  async render(index: number): Promise<RenderedParts> {
    this.send(index);
    const file = this.files[index] as F;
    const key = this.rendered.keyOf(file);
    const cached = this.rendered.cache.get(key);
    if (cached !== undefined) return cached;
    const pending = this.pending[index];
    this.pending[index] = undefined;
    let reply: WorkerOutcome = null;
    if (pending?.done) {
      reply = pending.reply;
    } else if (pending !== undefined) {
      const started = performance.now();
      reply = await pending.promise;
      addStageTime("wait", performance.now() - started);
    }
    // A file that failed is shown as failed, not cached: the next reading tries it again.
    if (reply !== null && !reply.ok) return finishFile(failedFile(file, reply.error));
    if (reply === null || !("file" in reply)) return this.rendered.renderHere(file);
    const parts = finishFile(reply.file);
    this.rendered.cache.set(key, parts);
    return parts;
  }

  // Files already rendered are not sent: the cache answers them. Until the first file is taken,
  // only the first batch goes: the book cannot open without the first file's code, and its
  // request to be highlighted then comes before the later files' parsing. The page makes that
  // file's HTML while the worker parses on.
  private send(taking: number): void {
    let ahead = 0;
    for (let i = taking + 1; i < this.sent; i += 1) {
      if (this.pending[i] !== undefined) ahead += (this.files[i]?.content || "").length;
    }
    for (; this.sent < this.files.length; this.sent += 1) {
      const beyond = this.sent - taking - 1;
      if (taking === 0 && this.sent >= RENDER_BATCH_SIZE) break;
      if (beyond >= WORK_AHEAD && (beyond >= MAX_WORK_AHEAD || ahead >= WORK_AHEAD_CHARS)) break;
      const file = this.files[this.sent] as F;
      if (this.rendered.cache.has(this.rendered.keyOf(file))) continue;
      const content = file.content || "";
      ahead += content.length;
      const promise = this.worker.parse(file.name, content, "later");
      const pending: Pending = { done: false, reply: null, promise };
      void promise.then((reply) => {
        pending.done = true;
        pending.reply = reply;
      });
      this.pending[this.sent] = pending;
    }
  }
}
