// The first half of rendering a file: Markdown to HTML with its heading records and code boxes,
// before sanitising. It needs no page (no DOM), so it runs in the render worker, or on the page
// where there is no worker.
import {
  type BoxList,
  CodeBoxes,
  highlightBoxes,
  type PendingBoxes,
} from "../sanitize/sanitizer-bypass";
import { highlightCode } from "../markdown/highlight";
import { splitFrontMatter } from "../markdown/front-matter";
import { parseMarkdownInParts } from "../markdown/markdown";
import { limitNesting } from "../markdown/nesting-limit";
import { createRenderer } from "../markdown/renderer";
import { fileSlug } from "../markdown/slug";
import type { HeadingEntry } from "./types";

/**
 * The shortest part a file's HTML is cut into for sanitising: long enough that a part's own cost
 * (the sanitiser sets up a document for each) stays small, short enough that the view a book
 * opens with is sanitised alone.
 */
const MIN_PART_CHARS = 4_000;

/** A parsed file: everything the page needs to finish it, as plain data. */
export interface ParsedFile {
  slug: string;
  /** Heading records, made while parsing. */
  headings: HeadingEntry[];
  /** The unsanitised HTML, with a stand-in for each code box. */
  html: string;
  /** Where `html` may be cut into parts sanitised one at a time (see `parseMarkdownInParts`). */
  cuts: number[];
  /** The code boxes; null when highlighting was left for later. */
  boxes: BoxList | null;
  /** The code blocks behind the stand-ins, to highlight them later; empty when `boxes` is set. */
  code: PendingBoxes;
  /** The `title` of the file's metadata block, when it has one. */
  title?: string;
  /** Time spent parsing, highlighting excluded, in milliseconds. */
  parseMs: number;
  /** Time spent highlighting code blocks, in milliseconds. */
  highlightMs: number;
}

/** Whether parsing highlights the code blocks, or leaves them for later (`highlightBoxes`). */
export type Highlighting = "now" | "later";

/** Parses the content of the file named `name` with the file's own renderer. */
export function parseFile(
  name: string,
  content: string,
  highlighting: Highlighting = "now",
): ParsedFile {
  const slug = fileSlug(name);
  const headings: HeadingEntry[] = [];
  const collected = new CodeBoxes();
  const renderer = createRenderer(slug, headings, new Set(), (code, word) =>
    collected.later(code, word),
  );
  const started = performance.now();
  // A byte-order mark (as some editors write one) is not text: left in, it would hide the first
  // line's Markdown. The file's content itself stays as read.
  const text = content.startsWith("\uFEFF") ? content.slice(1) : content;
  const front = splitFrontMatter(text);
  const parted = parseMarkdownInParts(
    limitNesting(front ? front.body : text),
    renderer,
    MIN_PART_CHARS,
  );
  const head = front ? front.html : "";
  const html = head + parted.html;
  const cuts = parted.cuts.map((cut) => cut + head.length);
  const named = front?.title ? { title: front.title } : {};
  const parseMs = performance.now() - started;
  const code = collected.pending();
  if (highlighting === "later")
    return { slug, headings, html, cuts, boxes: null, code, ...named, parseMs, highlightMs: 0 };
  const highlighted = performance.now();
  const boxes = highlightBoxes(code, highlightCode);
  const highlightMs = performance.now() - highlighted;
  return {
    slug,
    headings,
    html,
    cuts,
    boxes,
    code: { nonce: code.nonce, sources: [] },
    ...named,
    parseMs,
    highlightMs,
  };
}
