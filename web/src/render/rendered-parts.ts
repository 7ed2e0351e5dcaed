// The second half of rendering a file, on the page: the file's anchor, and its HTML made when it
// is first read (sanitising needs the page's DOM; see lazy-html.ts), with code the page
// highlights itself if the worker has not yet.
import type { MarkdownFile } from "../api/types";
import {
  type BoxList,
  boxesGrowth,
  highlightBoxes,
  type PendingBoxes,
  sanitiseWithBoxes,
} from "../sanitize/sanitizer-bypass";
import { escapeHtml } from "../util/escape";
import { highlightCode } from "../markdown/highlight";
import type { ParsedFile } from "./parse-file";
import { LazyHtml, withLazyHtml } from "../sanitize/lazy-html";
import { withShownLabel } from "../markdown/heading-label";
import { sanitizeHtml } from "../sanitize/sanitize";
import { fileAnchorHtml, fileAnchorId } from "../markdown/slug";
import { addStageTime, measureStage } from "../util/stage-clock";
import type { RenderedFile } from "./types";

/** A file's rendering, shared by every copy of the file handed out. */
export interface RenderedParts extends Pick<
  RenderedFile,
  "slug" | "fileId" | "headings" | "title"
> {
  html: LazyHtml;
  /** The file's code blocks while the worker is to highlight them; null when they are boxed. */
  later: LaterBoxes | null;
}

/** Code blocks that the worker highlights after the book is shown. */
export interface LaterBoxes {
  code: PendingBoxes;
  /** The worker's boxes, once they have come. */
  boxes: BoxList | null;
}

/**
 * Characters that a code box adds to the HTML per character of code (markup and escapes), on
 * average over generated books; only for the size estimate of a file whose code is not
 * highlighted yet.
 */
const MARKUP_PER_CODE_CHAR = 5;

/** The second half of rendering, on the page: the file's anchor, and its HTML when first read. */
export function finishFile(parsed: ParsedFile): RenderedParts {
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

/**
 * A copy of the file with its rendering; the copy owns its heading records and shares the HTML,
 * which is sanitised once for all copies.
 */
export function withParts<F extends MarkdownFile>(file: F, parts: RenderedParts): F & RenderedFile {
  const copy = {
    ...file,
    slug: parts.slug,
    fileId: parts.fileId,
    headings: parts.headings.map((heading) => ({ ...heading })),
    ...(parts.title ? { title: parts.title } : {}),
  };
  return withLazyHtml(copy, parts.html);
}
