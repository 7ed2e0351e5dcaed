// Markdown files to rendered files: one file at a time, in batches that let the page repaint.
import type { MarkdownFile } from "../api/types";
import { CodeBoxes } from "./code-boxes";
import { highlightCode } from "./highlight";
import { parseMarkdown } from "./markdown";
import { createRenderer } from "./renderer";
import { sanitizeHtml } from "./sanitize";
import { fileAnchorId, fileSlug } from "./slug";
import { addStageTime, publishStageTimes, stageTime } from "./stage-clock";
import type { HeadingEntry, RenderedFile } from "./types";

export const RENDER_BATCH_SIZE = 5;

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

/** Renders one file: sanitised HTML after its anchor, and its headings with their ids. */
export function renderFile<F extends MarkdownFile>(file: F): F & RenderedFile {
  const key = `${file.name}\n${file.content || ""}`;
  const cached = renderedCache.get(key);
  if (cached !== undefined) {
    renderedCache.delete(key);
    renderedCache.set(key, cached);
    const headings = cached.headings.map((heading) => ({ ...heading }));
    return { ...file, ...cached, headings };
  }
  const parts = renderParts(file);
  cacheRendered(key, parts);
  return { ...file, ...parts, headings: parts.headings.map((heading) => ({ ...heading })) };
}

function renderParts(file: MarkdownFile): RenderedParts {
  const slug = fileSlug(file.name);
  const headings: HeadingEntry[] = [];
  const boxes = new CodeBoxes();
  const renderer = createRenderer(slug, headings, new Set(), (code, word) =>
    boxes.standIn(highlightCode(code, word), code, word),
  );
  const highlightBefore = stageTime("highlight");
  const started = performance.now();
  const dirty = parseMarkdown(file.content || "", renderer);
  const parsed = performance.now();
  const html = boxes.sanitise(dirty, sanitizeHtml);
  addStageTime("parse", parsed - started - (stageTime("highlight") - highlightBefore));
  addStageTime("sanitize", performance.now() - parsed);
  const fileId = fileAnchorId(slug);
  // The anchor is added after sanitising: it is ours, not the document's.
  const anchor = `<a id="${fileId}" class="qm-file-anchor" aria-hidden="true"></a>`;
  return { slug, fileId, html: anchor + html, headings };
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
  const rendered = new Array<F & RenderedFile>(total);
  for (let i = 0; i < total; i += 1) {
    rendered[i] = renderFile(files[i] as F);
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
