// A file's Markdown renderer: headings with stable ids, code boxes and diagram blocks, classed
// links and wrapped tables; everything else is the library's standard output.
import type { Tokens } from "marked";
import { escapeHtml } from "../util/escape";
import { fenceWord, highlightCode } from "./highlight";
import { customHeadingId } from "./heading-id";
import { alertHtml } from "./markdown-alerts";
import { labelFromInlineHtml } from "./heading-label";
import { Renderer, renderInline } from "./markdown";
import { mathHtml } from "./markdown-math";
import { tieRendererToFile } from "./renderer-file";
import { claimHeadingId } from "./slug";
import { tableBox } from "./table-slices";
import type { HeadingEntry } from "../render/types";

/** Turns a code block's text and fence word into a code box; `highlightCode` unless replaced. */
export type CodeHighlighter = (code: string, word: string) => string;

const EXTERNAL = /^https?:\/\//i;

function headingText(token: Tokens.Heading): string {
  return token.text || token.tokens.map((inline) => inline.raw).join("");
}

function linkClass(href: string): string {
  if (href.startsWith("#")) return `class="qm-link qm-link-anchor"`;
  if (EXTERNAL.test(href)) {
    return `class="qm-link qm-link-external" data-external="1" target="_blank" rel="noreferrer noopener"`;
  }
  return `class="qm-link"`;
}

function tableCell(cell: Tokens.TableCell): string {
  const tag = cell.header ? "th" : "td";
  return `<${tag} align="${cell.align ?? "left"}">${renderInline(cell.tokens)}</${tag}>`;
}

/**
 * A fresh renderer for one file. Headings are appended to `headings` as they are rendered;
 * `usedIds` holds the heading ids already given in this file.
 */
export function createRenderer(
  slug: string,
  headings: HeadingEntry[],
  usedIds: Set<string>,
  highlight: CodeHighlighter = highlightCode,
): Renderer {
  const renderer = new Renderer();
  tieRendererToFile(renderer, slug);

  renderer.heading = (token: Tokens.Heading): string => {
    const custom = customHeadingId(token);
    const text = custom ? custom.text : headingText(token);
    const id = claimHeadingId(slug, custom ? custom.id : text, usedIds);
    const inline = renderInline(custom ? custom.tokens : token.tokens);
    const label = labelFromInlineHtml(inline);
    // References are resolved on the page (see heading-label.ts); until then a label that holds
    // one may still differ from the text.
    const same = label === text && !label.includes("&");
    headings.push({ id, text, level: token.depth, ...(same ? {} : { label }) });
    const tag = `h${token.depth}`;
    return (
      `<${tag} id="${id}" class="qm-heading qm-${tag}">` +
      `<a class="qm-anchor" href="#${id}" aria-hidden="true">#</a>` +
      `${inline}</${tag}>\n`
    );
  };

  const standardQuote = renderer.blockquote.bind(renderer);
  renderer.blockquote = (token: Tokens.Blockquote): string =>
    alertHtml(renderer.parser, token) ?? standardQuote(token);

  renderer.code = (token: Tokens.Code): string => {
    const word = fenceWord(token.lang);
    if (word === "math") return mathHtml(token.text, true);
    if (word === "mermaid") {
      return `<pre class="mermaid qm-mermaid" data-qm-mermaid="1">${escapeHtml(token.text)}</pre>\n`;
    }
    return highlight(token.text, word);
  };

  renderer.link = (token: Tokens.Link): string => {
    const href = token.href ?? "";
    const title = token.title ? ` title="${escapeHtml(token.title)}"` : "";
    return `<a href="${escapeHtml(href)}"${title} ${linkClass(href)}>${renderInline(token.tokens)}</a>`;
  };

  // A tab between cells and a line feed after each row: the table's text (find, copy) reads as
  // rows of cells, not as one run of words. The engine draws neither inside a table.
  renderer.table = (token: Tokens.Table): string => {
    const header = token.header.map(tableCell).join("\t");
    const rows = token.rows.map((row) => `<tr>${row.map(tableCell).join("\t")}</tr>\n`).join("");
    return tableBox(token, header, rows);
  };

  return renderer;
}
