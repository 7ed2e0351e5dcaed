// Markdown files to rendered files: one file at a time, in batches that let the page repaint.
// Where the render worker runs, it parses the files a few ahead of the one the page takes, and
// once the book is shown it highlights their code, one file after another in book order (the
// files at the start before the book is handed over, as the book opens there). Elsewhere, or once
// the worker has failed, the page parses and highlights them itself. Either way the output is the
// same: each file's HTML is made on the page when it is first read (sanitising needs the page's
// DOM; see lazy-html.ts), with code the page highlights itself if the worker has not yet; the
// opening files' HTML is made while the rest of the book is parsed.
import { markRaw } from "vue";
import type { MarkdownFile } from "../api/types";
import {
  type BoxList,
  boxesGrowth,
  highlightBoxes,
  type PendingBoxes,
  sanitiseWithBoxes,
} from "../sanitize/sanitizer-bypass";
import { escapeHtml } from "../util/escape";
import { failedFile, errorText } from "./failed-file";
import { highlightCode, plainCodeBox } from "../markdown/highlight";
import { type ParsedFile, parseFile } from "./parse-file";
import {
  type WorkerOutcome,
  RenderWorkerClient,
  startRenderWorker,
  type WorkerLike,
} from "../worker/render-worker-client";
import { LazyHtml, withLazyHtml } from "../sanitize/lazy-html";
import { imageFolderKey } from "../sanitize/local-images";
import { withShownLabel } from "../markdown/heading-label";
import { sanitizeHtml } from "../sanitize/sanitize";
import { fileAnchorHtml, fileAnchorId } from "../markdown/slug";
import { addStageTime, measureStage, publishStageTimes } from "../util/stage-clock";
import type { RenderedFile } from "./types";
import { yieldTask } from "../util/yield-task";

export const RENDER_BATCH_SIZE = 5;

/**
 * Files sent to the worker beyond the one the page is taking: at least two batches, and up to
 * `MAX_WORK_AHEAD` while they hold less than `WORK_AHEAD_CHARS` of Markdown. The page's own tasks
 * (the progress line, the opening text laid out) hold up its replies for up to 100 ms at a time,
 * while the worker parses a small file in a few milliseconds: with two batches in hand it sat idle
 * half the time. A call given up leaves at most that much work behind.
 */
const WORK_AHEAD = 2 * RENDER_BATCH_SIZE;
const WORK_AHEAD_CHARS = 1_000_000;
const MAX_WORK_AHEAD = 10 * RENDER_BATCH_SIZE;

export type ProgressCallback = (done: number, total: number) => void;

/**
 * Called with the start of each opening file's HTML (about one view) once it is made; the book
 * waits for what it returns.
 */
export type OpeningCallback = (html: string) => Promise<void>;

interface RenderedParts extends Pick<RenderedFile, "slug" | "fileId" | "headings" | "title"> {
  html: LazyHtml;
  /** The file's code blocks while the worker is to highlight them; null when they are boxed. */
  later: LaterBoxes | null;
}

/** Code blocks that the worker highlights after the book is shown. */
interface LaterBoxes {
  code: PendingBoxes;
  /** The worker's boxes, once they have come. */
  boxes: BoxList | null;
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

// The folder's key is part of it: relative images become addresses of their folder's images.
const cacheKey = (file: MarkdownFile): string =>
  `${file.name}\n${imageFolderKey()}\n${file.content || ""}`;

/** The cached rendering of a file, marked as recently used; undefined when not cached. */
function fromCache(key: string): RenderedParts | undefined {
  const cached = renderedCache.get(key);
  if (cached === undefined) return undefined;
  renderedCache.delete(key);
  renderedCache.set(key, cached);
  return cached;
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
    ...(parts.title ? { title: parts.title } : {}),
  };
  return withLazyHtml(copy, parts.html);
}

/** Renders one file: sanitised HTML after its anchor, and its headings with their ids. */
export function renderFile<F extends MarkdownFile>(file: F): F & RenderedFile {
  return withParts(file, renderParts(file));
}

/** The rendering of one file, from the cache or made here on the page. */
function renderParts(file: MarkdownFile): RenderedParts {
  const key = cacheKey(file);
  const cached = fromCache(key);
  if (cached !== undefined) return cached;
  let parsed: ParsedFile;
  try {
    parsed = parseFile(file.name, file.content || "");
  } catch (error) {
    return finishFile(failedFile(file, errorText(error)));
  }
  const parts = finishFile(parsed);
  cacheRendered(key, parts);
  return parts;
}

/**
 * Characters that a code box adds to the HTML per character of code (markup and escapes), on
 * average over generated books; only for the size estimate of a file whose code is not
 * highlighted yet.
 */
const MARKUP_PER_CODE_CHAR = 5;

/** The second half of rendering, on the page: the file's anchor, and its HTML when first read. */
function finishFile(parsed: ParsedFile): RenderedParts {
  addStageTime("parse", parsed.parseMs);
  addStageTime("highlight", parsed.highlightMs);
  const fileId = fileAnchorId(parsed.slug);
  const anchor = fileAnchorHtml(fileId);
  const { code } = parsed;
  const later: LaterBoxes | null =
    parsed.boxes === null && code.sources.length > 0 ? { code, boxes: null } : null;
  const growth =
    parsed.boxes !== null
      ? boxesGrowth(parsed.boxes)
      : code.sources.reduce((sum, source) => sum + source.code.length * MARKUP_PER_CODE_CHAR, 0);
  const size = anchor.length + parsed.html.length + Math.round(growth);
  let boxes: BoxList | null = null;
  const html = new LazyHtml(
    anchor,
    {
      text: parsed.html,
      cuts: parsed.cuts,
      clean: (part) => {
        boxes ??= parsed.boxes ?? later?.boxes ?? null;
        if (boxes === null) {
          const started = performance.now();
          boxes = highlightBoxes(code, highlightCode);
          measureStage("highlight", performance.now() - started);
        }
        const started = performance.now();
        // The anchor, the text's head, is not sanitised: it is ours, not the document's.
        const clean = sanitiseWithBoxes(part, boxes, sanitizeHtml);
        measureStage("sanitize", performance.now() - started);
        return clean;
      },
      box: (id) => {
        const prefix = `${code.nonce}-`;
        if (!id.startsWith(prefix)) return null;
        const index = Number(id.slice(prefix.length));
        const made = (boxes ?? parsed.boxes ?? later?.boxes)?.raw[index];
        if (made !== undefined) return made;
        // Not highlighted yet: its code is all the text it will hold.
        const source = code.sources[index];
        return source === undefined ? null : `<pre><code>${escapeHtml(source.code)}</code></pre>`;
      },
      finished: () => {
        // Nothing else asks for them once the HTML is made.
        if (later !== null) {
          later.boxes = null;
          later.code = { nonce: code.nonce, sources: [] };
        }
      },
    },
    size,
  );
  const headings = parsed.headings.map(withShownLabel);
  return { slug: parsed.slug, fileId, html, headings, later, title: parsed.title };
}

// Not started with the page: an idle worker would hold its own engine's memory for nothing. It
// starts when a flow that may show a book begins, so it loads and warms up while the folder is
// picked and read; undefined until then, null where there is none. One worker: a second one on
// two cores made each of them half as fast (the engine's own compiler and collector threads
// compete for the cores too).
let worker: RenderWorkerClient | null | undefined;

/**
 * The longest a flow waits for the worker to start before it reads a folder. The engine loads a
 * worker's script through the page's thread, which is busy while a folder's reply comes in (taking
 * it in, laying out font samples): a worker started together with the read started only after the
 * reply. Started first, it loads before the folder is read and warms up while the reply comes in.
 */
const START_WAIT_MS = 400;

/**
 * Starts the render worker unless it has been started already. Settles once it runs, at the
 * latest after `START_WAIT_MS`, or at once where there is none.
 */
export function prepareRendering(): Promise<void> {
  const started = renderWorker()?.started;
  if (started === undefined) return Promise.resolve();
  return Promise.race([
    started,
    new Promise<void>((resolve) => setTimeout(resolve, START_WAIT_MS)),
  ]);
}

/** The render worker, started on first use; null where there is none. */
function renderWorker(): RenderWorkerClient | null {
  if (worker === undefined) worker = startRenderWorker();
  return worker;
}

/**
 * Renders with `next` as the render worker from now on, or without a worker when null (tests);
 * `restart` makes the worker that replaces a stuck one.
 */
export function useRenderWorker(next: WorkerLike | null, restart?: () => WorkerLike | null): void {
  worker = next === null ? null : new RenderWorkerClient(next, restart ?? null);
}

/** A request to the worker, and its reply once it has come. */
interface Pending {
  done: boolean;
  reply: WorkerOutcome;
  promise: Promise<WorkerOutcome>;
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
  async render(index: number): Promise<RenderedParts> {
    this.send(index);
    const file = this.files[index] as F;
    const key = cacheKey(file);
    const cached = fromCache(key);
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
    if (reply === null || !("file" in reply)) return renderParts(file);
    const parts = finishFile(reply.file);
    cacheRendered(key, parts);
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
      if (renderedCache.has(cacheKey(file))) continue;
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

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** renderFiles calls under way. */
let rendering = 0;

/** True while a book is being rendered. */
export function isRendering(): boolean {
  return rendering > 0;
}

/**
 * The files at the start of a book whose code is highlighted before the book is handed over: up
 * to this many characters of HTML (the view it opens with, and the margin below it where files
 * are put in ahead of the reader), at most one batch.
 */
const OPENING_CHARS = 12_000;

/** Counts renderFiles calls: the newest book takes the worker's time from the ones before. */
let highlightRound = 0;

/** Has the worker highlight the files' code, one file at a time, while `round` is the newest. */
async function highlightInWorker(parts: readonly RenderedParts[], round: number): Promise<void> {
  for (const part of parts) {
    const { later } = part;
    if (round !== highlightRound || !worker?.alive) return;
    if (later === null || later.boxes !== null || part.html.begun) continue;
    const reply = await worker.highlight(later.code);
    // Without boxes (no worker any more), the page highlights the file when it is first read;
    // code the worker got stuck on is shown plain, never highlighted on the page.
    if (reply?.ok && "boxes" in reply && !part.html.begun) {
      later.boxes = reply.boxes;
      measureStage("highlight", reply.highlightMs);
    } else if (reply !== null && !reply.ok && !part.html.begun) {
      later.boxes = highlightBoxes(later.code, plainCodeBox);
    }
  }
}

/** The pauses of one renderFiles call, for work that should start right after one. */
class Pauses {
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

/** How much of an opening file's HTML is laid out ahead: the view it opens with. */
const OPENING_TEXT_CHARS = 8_000;

/**
 * Has the worker highlight an opening file's code, then sanitises the file a part per task and
 * hands its start (about the view it opens with) to `onOpening`: the book opens there, and done
 * while the worker parses the later files, this no longer holds up the moment the book is put in
 * or the frames after it. The sanitising waits for a pause, so that the progress line has just
 * moved on when it starts.
 */
async function finishOpening(
  part: RenderedParts,
  round: number,
  pauses: Pauses,
  onOpening?: OpeningCallback,
): Promise<void> {
  await highlightInWorker([part], round);
  await pauses.next();
  const { html } = part;
  // A file made before has been in the page, and the fonts it needs are ready.
  if (html.begun || round !== highlightRound) return;
  let start = "";
  for (let index = 0; index < html.partCount; index += 1) {
    // A task of its own, so that input and timers are answered in between.
    await yieldTask();
    if (round !== highlightRound) return;
    const made = html.part(index);
    if (start.length >= OPENING_TEXT_CHARS) continue;
    start += made;
    if (start.length >= OPENING_TEXT_CHARS || index === html.partCount - 1) {
      await onOpening?.(start);
    }
  }
}

/**
 * Renders the files in order, pausing until the next task after every full batch of five (not
 * after the last file). Progress is reported at each pause and once at the end, also for no files.
 * The HTML of the files the book opens with goes to `onOpening` before the call settles. A file
 * that fails to render is shown as an error block in its place; the others are not held up.
 */
export async function renderFiles<F extends MarkdownFile>(
  files: readonly F[],
  onProgress?: ProgressCallback,
  onOpening?: OpeningCallback,
): Promise<(F & RenderedFile)[]> {
  rendering += 1;
  try {
    return await renderAll(files, onProgress, onOpening);
  } finally {
    rendering -= 1;
  }
}

/** renderFiles, while it counts as under way. */
async function renderAll<F extends MarkdownFile>(
  files: readonly F[],
  onProgress?: ProgressCallback,
  onOpening?: OpeningCallback,
): Promise<(F & RenderedFile)[]> {
  const started = performance.now();
  const total = files.length;
  const client = renderWorker();
  highlightRound += 1;
  const round = highlightRound;
  const ahead = client?.alive ? new WorkAhead(client, files) : null;
  const parts = new Array<RenderedParts>(total);
  // The opening files' code goes to the worker as soon as each is parsed, so that it is highlighted
  // (and the file sanitised) while the later files are parsed.
  const opening: Promise<void>[] = [];
  const pauses = new Pauses();
  let openingChars = 0;
  for (let i = 0; i < total; i += 1) {
    const part = ahead === null ? renderParts(files[i] as F) : await ahead.render(i);
    parts[i] = part;
    if (i === opening.length && i < RENDER_BATCH_SIZE && openingChars < OPENING_CHARS) {
      openingChars += part.html.size;
      opening.push(finishOpening(part, round, pauses, onOpening));
    }
    const done = i + 1;
    if (done % RENDER_BATCH_SIZE === 0 && done < total) {
      onProgress?.(done, total);
      await nextTask();
      pauses.reached();
    }
  }
  pauses.reached("last");
  await Promise.all(opening);
  void highlightInWorker(parts.slice(opening.length), round);
  // A book is replaced whole, never changed in place: the page's store keeps it as it is, without
  // watching each of its files and heading records (that took some 20 ms as the book went in).
  const rendered = markRaw(files.map((file, i) => withParts(file, parts[i] as RenderedParts)));
  addStageTime("render", performance.now() - started);
  publishStageTimes();
  onProgress?.(total, total);
  return rendered;
}
