// What the page and the render worker say to each other: one request per file (to parse it, or to
// highlight its code blocks), one reply each. The worker's side is a plain function, so that it
// can be driven without a worker; the worker itself takes a highlight a few boxes at a time (see
// worker-queue.ts).
import {
  type BoxList,
  highlightBoxesStepwise,
  type PendingBoxes,
} from "../sanitize/sanitizer-bypass";
import { highlightCode, warmHighlighter } from "../markdown/highlight";
import { parsePlain } from "../markdown/markdown";
import { type Highlighting, type ParsedFile, parseFile } from "../render/parse-file";
import { runToEnd } from "../util/run-steps";

/** Parse one file, or highlight one file's code blocks; `id` pairs the reply with its request. */
export type WorkerRequest =
  | { id: number; kind: "parse"; name: string; content: string; highlighting: Highlighting }
  | { id: number; kind: "highlight"; code: PendingBoxes };

/** The parsed file or the highlighted boxes, or the text of the error that the work threw. */
export type WorkerReply =
  | { id: number; ok: true; file: ParsedFile }
  | { id: number; ok: true; boxes: BoxList; highlightMs: number }
  | { id: number; ok: false; error: string };

function* answer(request: WorkerRequest): Generator<void, WorkerReply, void> {
  if (request.kind === "parse") {
    const file = parseFile(request.name, request.content, request.highlighting);
    return { id: request.id, ok: true, file };
  }
  // Only the time spent on the boxes counts, not the time between steps.
  let highlightMs = 0;
  const steps = highlightBoxesStepwise(request.code, highlightCode);
  for (;;) {
    const started = performance.now();
    const step = steps.next();
    highlightMs += performance.now() - started;
    if (step.done) return { id: request.id, ok: true, boxes: step.value, highlightMs };
    yield;
  }
}

/** What the worker says once, as soon as its script runs: it can take requests from now on. */
export interface WorkerReady {
  ready: true;
}

/** What the worker says between two slices of a long highlight: it is working, not stuck. */
export interface WorkerAlive {
  alive: true;
}

/** Every message the worker sends. */
export type WorkerMessage = WorkerReply | WorkerReady | WorkerAlive;

/** The worker's answer to one request. Never throws: a failure is the reply. */
export function answerRequest(request: WorkerRequest): WorkerReply {
  return runToEnd(answerStepwise(request));
}

/**
 * `answerRequest`, pausing after each code box of a highlight (a parse is one step): the caller
 * may answer other requests between steps and go on later.
 */
export function* answerStepwise(request: WorkerRequest): Generator<void, WorkerReply, void> {
  try {
    return yield* answer(request);
  } catch (error) {
    return {
      id: request.id,
      ok: false,
      error: error instanceof Error ? error.message : String(error),
    };
  }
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
