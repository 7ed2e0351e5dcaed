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

/** Renders one file: sanitised HTML after its anchor, and its headings with their ids. */
export function renderFile<F extends MarkdownFile>(file: F): F & RenderedFile {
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
  return { ...file, slug, fileId, html: anchor + html, headings };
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
