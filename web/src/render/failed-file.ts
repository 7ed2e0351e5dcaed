// A file that could not be rendered: the book shows an error block in its place, with the file's
// text as plain text below it, so one bad file never hides the files beside it.
import { escapeHtml } from "../util/escape";
import type { ParsedFile } from "./parse-file";
import { fileSlug } from "../markdown/slug";

/** How much of a failed file's text is shown below its error: enough to see what it is. */
const SHOWN_SOURCE_CHARS = 20_000;

/** The text of anything thrown. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The error block that stands for a file of text `source` whose rendering failed with `error`. */
export function failedFileHtml(source: string, error: string): string {
  const shown = source.length > SHOWN_SOURCE_CHARS ? source.slice(0, SHOWN_SOURCE_CHARS) : source;
  const more = shown.length < source.length ? "\n…" : "";
  return (
    `<div class="qm-file-error" role="alert"><p class="qm-file-error-title">` +
    `このファイルを表示できませんでした: ${escapeHtml(error)}</p>` +
    `<pre class="qm-file-error-source">${escapeHtml(shown)}${more}</pre></div>\n`
  );
}

/** A parsed file that is only the error block, with no headings and no code. */
export function failedFile(file: { name: string; content?: string }, error: string): ParsedFile {
  return {
    slug: fileSlug(file.name),
    headings: [],
    html: failedFileHtml(file.content || "", error),
    cuts: [],
    boxes: null,
    code: { nonce: "failed", sources: [] },
    parseMs: 0,
    highlightMs: 0,
  };
}
