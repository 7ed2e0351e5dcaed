// Markdown files to rendered files: one file at a time, in batches that let the page repaint.
// Where the render worker runs, it parses the files a few ahead of the one the page takes
// (work-ahead.ts), and once the book is shown it highlights their code (highlight-later.ts); the
// opening files' HTML is made while the rest of the book is parsed (opening.ts). Elsewhere, or
// once the worker has failed, the page parses and highlights the files itself. Either way the
// output is the same (rendered-parts.ts).
import { markRaw } from "vue";
import type { MarkdownFile } from "../api/types";
import { failedFile, errorText } from "./failed-file";
import { type ParsedFile, parseFile } from "./parse-file";
import {
  RenderWorkerClient,
  startRenderWorker,
  type WorkerLike,
} from "../worker/render-worker-client";
import { imageFolderKey } from "../sanitize/local-images";
import { addStageTime, publishStageTimes } from "../util/stage-clock";
import { SizedCache } from "../util/text-cache";
import type { RenderedFile } from "./types";
import { highlightInWorker } from "./highlight-later";
import { finishOpening, OPENING_CHARS, type OpeningCallback } from "./opening";
import { Pauses } from "./pauses";
import { finishFile, type RenderedParts, withParts } from "./rendered-parts";
import { RENDER_BATCH_SIZE, type RenderedFiles, WorkAhead } from "./work-ahead";

export type { OpeningCallback } from "./opening";

export type ProgressCallback = (done: number, total: number) => void;

/**
 * Files already rendered, by name and content, for the page's life: a file's rendering depends on
 * nothing else, so reloading or reopening an unchanged folder renders nothing again. Bounded by
 * the characters held (keys included), least recently used first out.
 */
const RENDERED_CACHE_CHARS = 48_000_000;

/**
 * The longest a flow waits for the worker to start before it reads a folder. The engine loads a
 * worker's script through the page's thread, which is busy while a folder's reply comes in (taking
 * it in, laying out font samples): a worker started together with the read started only after the
 * reply. Started first, it loads before the folder is read and warms up while the reply comes in.
 */
const START_WAIT_MS = 400;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Which worker renders: by default one started on first use. `worker` gives one instead, or none
 * when null (the page then renders on its own); `restart` makes the worker that replaces a stuck
 * one.
 */
export interface PipelineOptions {
  worker?: WorkerLike | null;
  restart?: () => WorkerLike | null;
}

/** Renders books: the rendered files it keeps, its worker, and the calls under way. */
export class RenderPipeline implements RenderedFiles {
  readonly cache = new SizedCache<RenderedParts>(RENDERED_CACHE_CHARS, (parts) => parts.html.size);
  // Not started with the page: an idle worker would hold its own engine's memory for nothing. It
  // starts when a flow that may show a book begins, so it loads and warms up while the folder is
  // picked and read; undefined until then, null where there is none. One worker: a second one on
  // two cores made each of them slower (the engine's own compiler and collector threads compete
  // for the cores too).
  private worker: RenderWorkerClient | null | undefined;
  /** renderFiles calls under way. */
  private rendering = 0;
  /** Counts renderFiles calls: the newest book takes the worker's time from the ones before. */
  private round = 0;

  constructor(options: PipelineOptions = {}) {
    if (options.worker !== undefined) {
      this.worker =
        options.worker === null
          ? null
          : new RenderWorkerClient(options.worker, options.restart ?? null);
    }
  }

  /** The folder's key is part of it: relative images become addresses of their folder's images. */
  keyOf(file: MarkdownFile): string {
    return `${file.name}\n${imageFolderKey()}\n${file.content || ""}`;
  }

  /** Renders one file: sanitised HTML after its anchor, and its headings with their ids. */
  renderFile<F extends MarkdownFile>(file: F): F & RenderedFile {
    return withParts(file, this.renderHere(file));
  }

  /** The rendering of one file, from the cache or made here on the page. */
  renderHere(file: MarkdownFile): RenderedParts {
    const key = this.keyOf(file);
    const cached = this.cache.get(key);
    if (cached !== undefined) return cached;
    let parsed: ParsedFile;
    try {
      parsed = parseFile(file.name, file.content || "");
    } catch (error) {
      return finishFile(failedFile(file, errorText(error)));
    }
    const parts = finishFile(parsed);
    this.cache.set(key, parts);
    return parts;
  }

  /**
   * Starts the render worker unless it has been started already. Settles once it runs, at the
   * latest after `START_WAIT_MS`, or at once where there is none.
   */
  prepare(): Promise<void> {
    const started = this.renderWorker()?.started;
    if (started === undefined) return Promise.resolve();
    return Promise.race([
      started,
      new Promise<void>((resolve) => setTimeout(resolve, START_WAIT_MS)),
    ]);
  }

  /** True while a book is being rendered. */
  isRendering(): boolean {
    return this.rendering > 0;
  }

  /**
   * Renders the files in order, pausing until the next task after every full batch of five (not
   * after the last file). Progress is reported at each pause and once at the end, also for no
   * files. The HTML of the files the book opens with goes to `onOpening` before the call settles.
   * A file that fails to render is shown as an error block in its place; the others are not held
   * up.
   */
  async renderFiles<F extends MarkdownFile>(
    files: readonly F[],
    onProgress?: ProgressCallback,
    onOpening?: OpeningCallback,
  ): Promise<(F & RenderedFile)[]> {
    this.rendering += 1;
    try {
      return await this.renderAll(files, onProgress, onOpening);
    } finally {
      this.rendering -= 1;
    }
  }

  /** The render worker, started on first use; null where there is none. */
  private renderWorker(): RenderWorkerClient | null {
    if (this.worker === undefined) this.worker = startRenderWorker();
    return this.worker;
  }

  /** renderFiles, while it counts as under way. */
  private async renderAll<F extends MarkdownFile>(
    files: readonly F[],
    onProgress?: ProgressCallback,
    onOpening?: OpeningCallback,
  ): Promise<(F & RenderedFile)[]> {
    const started = performance.now();
    const total = files.length;
    const client = this.renderWorker();
    this.round += 1;
    const round = this.round;
    const isCurrent = () => round === this.round;
    const ahead = client?.alive ? new WorkAhead(client, files, this) : null;
    const parts = new Array<RenderedParts>(total);
    // The opening files' code goes to the worker as soon as each is parsed, so that it is
    // highlighted (and the file sanitised) while the later files are parsed.
    const opening: Promise<void>[] = [];
    const pauses = new Pauses();
    let openingChars = 0;
    for (let i = 0; i < total; i += 1) {
      const part = ahead === null ? this.renderHere(files[i] as F) : await ahead.render(i);
      parts[i] = part;
      if (i === opening.length && i < RENDER_BATCH_SIZE && openingChars < OPENING_CHARS) {
        openingChars += part.html.size;
        opening.push(finishOpening(part, client, isCurrent, pauses, onOpening));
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
    void highlightInWorker(client, parts.slice(opening.length), isCurrent);
    // A book is replaced whole, never changed in place: the page's store keeps it as it is,
    // without watching each of its files and heading records.
    const rendered = markRaw(files.map((file, i) => withParts(file, parts[i] as RenderedParts)));
    addStageTime("render", performance.now() - started);
    publishStageTimes();
    onProgress?.(total, total);
    return rendered;
  }
}

/** The page's one pipeline. */
const pipeline = new RenderPipeline();

/** Renders one file with the page's pipeline (see `RenderPipeline.renderFile`). */
export const renderFile = <F extends MarkdownFile>(file: F): F & RenderedFile =>
  pipeline.renderFile(file);

/** Renders a book with the page's pipeline (see `RenderPipeline.renderFiles`). */
export const renderFiles = <F extends MarkdownFile>(
  files: readonly F[],
  onProgress?: ProgressCallback,
  onOpening?: OpeningCallback,
): Promise<(F & RenderedFile)[]> => pipeline.renderFiles(files, onProgress, onOpening);

/** Starts the page's render worker (see `RenderPipeline.prepare`). */
export const prepareRendering = (): Promise<void> => pipeline.prepare();

/** True while the page's pipeline renders a book. */
export const isRendering = (): boolean => pipeline.isRendering();
