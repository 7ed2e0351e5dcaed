// Markdown files to rendered files: one file at a time, in batches that let the page repaint.
// Where the render worker runs, it parses and highlights a few files ahead while the page
// sanitises the files it has already parsed (the sanitiser needs the page's DOM); elsewhere, or
// once the worker has failed, the page does all of it itself. Either way the output is the same.
import type { MarkdownFile } from "../api/types";
import { sanitiseWithBoxes } from "./code-boxes";
import { type ParsedFile, parseFile } from "./parse-file";
import {
  type ParseOutcome,
  RenderWorkerClient,
  startRenderWorker,
  type WorkerLike,
} from "./render-worker-client";
import { sanitizeHtml } from "./sanitize";
import { fileAnchorHtml, fileAnchorId } from "./slug";
import { addStageTime, publishStageTimes } from "./stage-clock";
import type { RenderedFile } from "./types";

export const RENDER_BATCH_SIZE = 5;

/**
 * Files sent to the worker beyond the one the page is finishing: two batches, so that the worker
 * has the next batch in hand while the page sanitises one without pause, yet a failed call leaves
 * little work behind.
 */
const WORK_AHEAD = 2 * RENDER_BATCH_SIZE;

export type ProgressCallback = (done: number, total: number) => void;

type RenderedParts = Pick<RenderedFile, "slug" | "fileId" | "html" | "headings">;

/**
 * Files already rendered, by name and content, for the page's life: a file's rendering depends on
 * nothing else, so reloading or reopening an unchanged folder renders nothing again. Bounded by
 * the characters held (keys included), least recently used first out.
 */
const RENDERED_CACHE_CHARS = 48_000_000;
const renderedCache = new Map<string, RenderedParts>();
let renderedCacheChars = 0;

const partsSize = (key: string, parts: RenderedParts): number => key.length + parts.html.length;

function cacheRendered(key: string, parts: RenderedParts): void {
  const size = partsSize(key, parts);
  if (size > RENDERED_CACHE_CHARS) return;
  for (const [oldKey, oldParts] of renderedCache) {
    if (renderedCacheChars + size <= RENDERED_CACHE_CHARS) break;
    renderedCache.delete(oldKey);
    renderedCacheChars -= partsSize(oldKey, oldParts);
  }
  renderedCache.set(key, parts);
  renderedCacheChars += size;
}

/** Forgets every rendered file (for tests that replace the pipeline's parts). */
export function clearRenderedFiles(): void {
  renderedCache.clear();
  renderedCacheChars = 0;
}

const cacheKey = (file: MarkdownFile): string => `${file.name}\n${file.content || ""}`;

/** The file with its cached rendering, marked as recently used; undefined when not cached. */
function fromCache<F extends MarkdownFile>(file: F, key: string): (F & RenderedFile) | undefined {
  const cached = renderedCache.get(key);
  if (cached === undefined) return undefined;
  renderedCache.delete(key);
  renderedCache.set(key, cached);
  return withParts(file, cached);
}

/** A copy of the file with its rendering; the copy owns its heading records. */
function withParts<F extends MarkdownFile>(file: F, parts: RenderedParts): F & RenderedFile {
  return { ...file, ...parts, headings: parts.headings.map((heading) => ({ ...heading })) };
}

/** Renders one file: sanitised HTML after its anchor, and its headings with their ids. */
export function renderFile<F extends MarkdownFile>(file: F): F & RenderedFile {
  const key = cacheKey(file);
  const cached = fromCache(file, key);
  if (cached !== undefined) return cached;
  const parts = finishFile(parseFile(file.name, file.content || ""));
  cacheRendered(key, parts);
  return withParts(file, parts);
}

/** The second half of rendering, on the page: sanitising, and the file's anchor. */
function finishFile(parsed: ParsedFile): RenderedParts {
  addStageTime("parse", parsed.parseMs);
  addStageTime("highlight", parsed.highlightMs);
  const started = performance.now();
  const html = sanitiseWithBoxes(parsed.html, parsed.boxes, sanitizeHtml);
  addStageTime("sanitize", performance.now() - started);
  const fileId = fileAnchorId(parsed.slug);
  // The anchor is added after sanitising: it is ours, not the document's.
  return {
    slug: parsed.slug,
    fileId,
    html: fileAnchorHtml(fileId) + html,
    headings: parsed.headings,
  };
}

// Not started with the page: an idle worker would hold its own engine's memory for nothing. It
// starts when a flow that may show a book begins, so it loads and warms up while the folder is
// picked and read; undefined until then, null where there is none.
let worker: RenderWorkerClient | null | undefined;

/** Starts the render worker unless it has been started already. */
export function prepareRendering(): void {
  if (worker === undefined) worker = startRenderWorker();
}

/** Renders with `next` as the render worker from now on, or without a worker when null (tests). */
export function useRenderWorker(next: WorkerLike | null): void {
  worker = next === null ? null : new RenderWorkerClient(next);
}

/**
 * How long one step of finishing files may run on the page's thread before the page gets to handle
 * input and repaint (the file in hand is always finished first; files are not split). Not shorter:
 * in WebKit every such break makes the sanitising after it slower, and with 40 ms steps a 10 MiB
 * book took twice as long to sanitise.
 */
const STEP_BUDGET_MS = 120;

/** Lets the page handle input and repaint, then goes on: one task later, without a timer. */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** A request to the worker, and its reply once it has come. */
interface Pending {
  done: boolean;
  reply: ParseOutcome;
  promise: Promise<ParseOutcome>;
}

/** One renderFiles call's files in the worker: sent ahead, taken in order. */
class WorkAhead<F extends MarkdownFile> {
  private readonly pending: (Pending | undefined)[] = [];
  private sent = 0;
  private stepStarted = performance.now();

  constructor(
    private readonly client: RenderWorkerClient,
    private readonly files: readonly F[],
  ) {}

  /** Notes that the page has just had a pause, so a new step begins. */
  paused(): void {
    this.stepStarted = performance.now();
  }

  /** File `index` rendered: from the cache, from the worker's reply, or here without a worker. */
  async render(index: number): Promise<F & RenderedFile> {
    this.send(index + 1 + WORK_AHEAD);
    const file = this.files[index] as F;
    const key = cacheKey(file);
    const cached = fromCache(file, key);
    if (cached !== undefined) return cached;
    const pending = this.pending[index];
    this.pending[index] = undefined;
    let reply: ParseOutcome = null;
    if (pending?.done) {
      reply = pending.reply;
    } else if (pending !== undefined) {
      const started = performance.now();
      reply = await pending.promise;
      this.stepStarted = performance.now();
      addStageTime("wait", this.stepStarted - started);
    }
    if (reply !== null && !reply.ok) throw new Error(reply.error);
    if (performance.now() - this.stepStarted > STEP_BUDGET_MS) {
      await yieldToPage();
      this.stepStarted = performance.now();
    }
    if (reply === null) return renderFile(file);
    const parts = finishFile(reply.file);
    cacheRendered(key, parts);
    return withParts(file, parts);
  }

  // Files already rendered are not sent: the cache answers them.
  private send(end: number): void {
    for (; this.sent < Math.min(end, this.files.length); this.sent += 1) {
      const file = this.files[this.sent] as F;
      if (renderedCache.has(cacheKey(file))) continue;
      const promise = this.client.parse(file.name, file.content || "");
      const pending: Pending = { done: false, reply: null, promise };
      void promise.then((reply) => {
        pending.done = true;
        pending.reply = reply;
      });
      this.pending[this.sent] = pending;
    }
  }
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Renders the files in order, pausing until the next task after every full batch of five (not
 * after the last file). Progress is reported at each pause and once at the end, also for no files.
 * A file that fails to render fails the whole call.
 */
export async function renderFiles<F extends MarkdownFile>(
  files: readonly F[],
  onProgress?: ProgressCallback,
): Promise<(F & RenderedFile)[]> {
  const started = performance.now();
  const total = files.length;
  prepareRendering();
  const ahead = worker?.alive ? new WorkAhead(worker, files) : null;
  const rendered = new Array<F & RenderedFile>(total);
  for (let i = 0; i < total; i += 1) {
    rendered[i] = ahead === null ? renderFile(files[i] as F) : await ahead.render(i);
    const done = i + 1;
    if (done % RENDER_BATCH_SIZE === 0 && done < total) {
      onProgress?.(done, total);
      await nextTask();
      ahead?.paused();
    }
  }
  addStageTime("render", performance.now() - started);
  publishStageTimes();
  onProgress?.(total, total);
  return rendered;
}
