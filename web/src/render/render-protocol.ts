// What the page and the render worker say to each other: one request per file (to parse it, or to
// highlight its code blocks), one reply each. The worker's side is a plain function, so that it
// can be driven without a worker.
import { type BoxList, highlightBoxes, type PendingBoxes } from "./code-boxes";
import { highlightCode, warmHighlighter } from "./highlight";
import { parsePlain } from "./markdown";
import { type Highlighting, type ParsedFile, parseFile } from "./parse-file";

/** Parse one file, or highlight one file's code blocks; `id` pairs the reply with its request. */
export type WorkerRequest =
  | { id: number; kind: "parse"; name: string; content: string; highlighting: Highlighting }
  | { id: number; kind: "highlight"; code: PendingBoxes };

/** The parsed file or the highlighted boxes, or the text of the error that the work threw. */
export type WorkerReply =
  | { id: number; ok: true; file: ParsedFile }
  | { id: number; ok: true; boxes: BoxList; highlightMs: number }
  | { id: number; ok: false; error: string };

function answer(request: WorkerRequest): WorkerReply {
  if (request.kind === "parse") {
    const file = parseFile(request.name, request.content, request.highlighting);
    return { id: request.id, ok: true, file };
  }
  const started = performance.now();
  const boxes = highlightBoxes(request.code, highlightCode);
  return { id: request.id, ok: true, boxes, highlightMs: performance.now() - started };
}

/** What the worker says once, as soon as its script runs: it can take requests from now on. */
export interface WorkerReady {
  ready: true;
}

/** Every message the worker sends. */
export type WorkerMessage = WorkerReply | WorkerReady;

/** The worker's answer to one request. Never throws: a failure is the reply. */
export function answerRequest(request: WorkerRequest): WorkerReply {
  try {
    return answer(request);
  } catch (error) {
    return failedRequest(request.id, error);
  }
}

/** The reply to request `id` when its work threw `error`. */
export function failedRequest(id: number, error: unknown): WorkerReply {
  return { id, ok: false, error: error instanceof Error ? error.message : String(error) };
}

const WARM_MARKDOWN = [
  "# Title",
  "",
  "Some *text* with `code`, a [link](https://example.com) and **strong** words.",
  "",
  "- one",
  "- two",
  "",
  "> quote",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
  "```js",
  "let a = 1;",
  "```",
].join("\n");

/**
 * Compiles the highlighter's languages and runs the Markdown rules once, so that the first book
 * opened finds them ready. Leaves no trace in any cache.
 */
export function warmRenderer(): void {
  warmHighlighter();
  parsePlain(WARM_MARKDOWN);
}
