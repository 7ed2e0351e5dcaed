// Markdown files to rendered files: one file at a time, in batches that let the page repaint.
// Where the render worker runs, it parses and highlights the files a few ahead of the one the page
// takes; elsewhere, or once the worker has failed, the page parses them itself. Either way the
// output is the same, and each file's HTML is sanitised on the page when it is first read (the
// sanitiser needs the page's DOM; see lazy-html.ts).
import type { MarkdownFile } from "../api/types";
import { boxesGrowth, sanitiseWithBoxes } from "./code-boxes";
import { type ParsedFile, parseFile } from "./parse-file";
import {
  type ParseOutcome,
  RenderWorkerClient,
  startRenderWorker,
  type WorkerLike,
} from "./render-worker-client";
import { LazyHtml, withLazyHtml } from "./lazy-html";
import { sanitizeHtml } from "./sanitize";
import { fileAnchorHtml, fileAnchorId } from "./slug";
import { addStageTime, measureStage, publishStageTimes } from "./stage-clock";
import type { RenderedFile } from "./types";

export const RENDER_BATCH_SIZE = 5;

/**
 * Files sent to the worker beyond the one the page is taking: two batches, so that the worker
 * always has work in hand, yet a failed call leaves little work behind.
 */
const WORK_AHEAD = 2 * RENDER_BATCH_SIZE;

export type ProgressCallback = (done: number, total: number) => void;

interface RenderedParts extends Pick<RenderedFile, "slug" | "fileId" | "headings"> {
  html: LazyHtml;
}

/**
 * Files already rendered, by name and content, for the page's life: a file's rendering depends on
 * nothing else, so reloading or reopening an unchanged folder renders nothing again. Bounded by
 * the characters held (keys included), least recently used first out.
 */
const RENDERED_CACHE_CHARS = 48_000_000;
const renderedCache = new Map<string, RenderedParts>();
let renderedCacheChars = 0;

const partsSize = (key: string, parts: RenderedParts): number => key.length + parts.html.size;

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

/**
 * A copy of the file with its rendering; the copy owns its heading records and shares the HTML,
 * which is sanitised once for all copies.
 */
function withParts<F extends MarkdownFile>(file: F, parts: RenderedParts): F & RenderedFile {
  const copy = {
    ...file,
    slug: parts.slug,
    fileId: parts.fileId,
    headings: parts.headings.map((heading) => ({ ...heading })),
  };
  return withLazyHtml(copy, parts.html);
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

/** The second half of rendering, on the page: the file's anchor, and sanitising when first read. */
function finishFile(parsed: ParsedFile): RenderedParts {
  addStageTime("parse", parsed.parseMs);
  addStageTime("highlight", parsed.highlightMs);
  const fileId = fileAnchorId(parsed.slug);
  const anchor = fileAnchorHtml(fileId);
  const { boxes } = parsed;
  const size = anchor.length + parsed.html.length + boxesGrowth(boxes);
  const html = new LazyHtml(anchor + parsed.html, size, () => {
    const started = performance.now();
    const clean = sanitiseWithBoxes(parsed.html, boxes, sanitizeHtml);
    measureStage("sanitize", performance.now() - started);
    // The anchor is added after sanitising: it is ours, not the document's.
    return anchor + clean;
  });
  return { slug: parsed.slug, fileId, html, headings: parsed.headings };
}

// Not started with the page: an idle worker would hold its own engine's memory for nothing. It
// starts when a flow that may show a book begins, so it loads and warms up while the folder is
// picked and read; undefined until then, null where there is none. One worker: a second one on
// two cores made each of them half as fast (the engine's own compiler and collector threads
// compete for the cores too).
let worker: RenderWorkerClient | null | undefined;

/** Starts the render worker unless it has been started already. */
export function prepareRendering(): void {
  if (worker === undefined) worker = startRenderWorker();
}

/** Renders with `next` as the render worker from now on, or without a worker when null (tests). */
export function useRenderWorker(next: WorkerLike | null): void {
  worker = next === null ? null : new RenderWorkerClient(next);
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

  constructor(
    private readonly worker: RenderWorkerClient,
    private readonly files: readonly F[],
  ) {}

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
      addStageTime("wait", performance.now() - started);
    }
    if (reply !== null && !reply.ok) throw new Error(reply.error);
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
      const promise = this.worker.parse(file.name, file.content || "");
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
    }
  }
  addStageTime("render", performance.now() - started);
  publishStageTimes();
  onProgress?.(total, total);
  return rendered;
}
