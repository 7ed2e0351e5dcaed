// Code the worker highlights once the book is shown, one file after another in book order, while
// the book is the newest one asked for.
import { highlightBoxes } from "../sanitize/sanitizer-bypass";
import { plainCodeBox } from "../markdown/highlight";
import type { RenderWorkerClient } from "../worker/render-worker-client";
import { measureStage } from "../util/stage-clock";
import type { RenderedParts } from "./rendered-parts";

/** Has the worker highlight the files' code, one file at a time, while `isCurrent()` holds. */
export async function highlightInWorker(
  worker: RenderWorkerClient | null,
  parts: readonly RenderedParts[],
  isCurrent: () => boolean,
): Promise<void> {
  for (const part of parts) {
    const { later } = part;
    if (!isCurrent() || !worker?.alive) return;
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
