// The files a book opens with: their code is highlighted and their HTML made while the rest of
// the book is parsed, so that putting the book in does not wait for them.
import type { RenderWorkerClient } from "../worker/render-worker-client";
import { yieldTask } from "../util/yield-task";
import { highlightInWorker } from "./highlight-later";
import type { Pauses } from "./pauses";
import type { RenderedParts } from "./rendered-parts";

/**
 * Called with the start of each opening file's HTML (about one view) once it is made; the book
 * waits for what it returns.
 */
export type OpeningCallback = (html: string) => Promise<void>;

/**
 * The files at the start of a book whose code is highlighted before the book is handed over: up
 * to this many characters of HTML (the view it opens with, and the margin below it where files
 * are put in ahead of the reader), at most one batch.
 */
export const OPENING_CHARS = 12_000;

/** How much of an opening file's HTML is laid out ahead: the view it opens with. */
const OPENING_TEXT_CHARS = 8_000;

/**
 * Has the worker highlight an opening file's code, then sanitises the file a part per task and
 * hands its start (about the view it opens with) to `onOpening`: the book opens there, and done
 * while the worker parses the later files, this no longer holds up the moment the book is put in
 * or the frames after it. The sanitising waits for a pause, so that the progress line has just
 * moved on when it starts. Stops once `isCurrent()` no longer holds.
 */
export async function finishOpening(
  part: RenderedParts,
  worker: RenderWorkerClient | null,
  isCurrent: () => boolean,
  pauses: Pauses,
  onOpening?: OpeningCallback,
): Promise<void> {
  await highlightInWorker(worker, [part], isCurrent);
  await pauses.next();
  const { html } = part;
  // A file made before has been in the page, and the fonts it needs are ready.
  if (html.begun || !isCurrent()) return;
  let start = "";
  for (let index = 0; index < html.partCount; index += 1) {
    // A task of its own, so that input and timers are answered in between.
    await yieldTask();
    if (!isCurrent()) return;
    const made = html.part(index);
    if (start.length >= OPENING_TEXT_CHARS) continue;
    start += made;
    if (start.length >= OPENING_TEXT_CHARS || index === html.partCount - 1) {
      await onOpening?.(start);
    }
  }
}
