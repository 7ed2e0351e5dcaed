// What the page and the render worker say to each other: one request per file, one reply each.
// The worker's side is a plain function, so that it can be driven without a worker.
import { warmHighlighter } from "./highlight";
import { parsePlain } from "./markdown";
import { type ParsedFile, parseFile } from "./parse-file";

/** Parse one file; `id` pairs the reply with its request. */
export interface ParseRequest {
  id: number;
  name: string;
  content: string;
}

/** The parsed file, or the text of the error that parsing it threw. */
export type ParseReply =
  { id: number; ok: true; file: ParsedFile } | { id: number; ok: false; error: string };

/** The worker's answer to one request. Never throws: a failure is the reply. */
export function answerParseRequest(request: ParseRequest): ParseReply {
  try {
    return { id: request.id, ok: true, file: parseFile(request.name, request.content) };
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
