// A metadata block at the very top of a file, as documentation generators write it: YAML between
// two "---" lines, or TOML between two "+++" lines. It is not Markdown, so it is taken off before
// parsing and shown as a small key/value table, folded away, at the top of its file.
import { escapeHtml } from "../util/escape";

/** A file's metadata block, taken apart. */
export interface FrontMatter {
  /** The file's text after the block. */
  body: string;
  /** The folded table that stands for the block in the book. */
  html: string;
  /** The block's top-level `title`, when it has one. */
  title: string | null;
}

/** Blocks longer than this are not metadata but a document that happens to start with a rule. */
const MAX_LINES = 500;

const FENCES: Record<string, RegExp> = {
  "---": /^(?:---|\.\.\.)[ \t]*$/,
  "+++": /^\+\+\+[ \t]*$/,
};

const YAML_KEY = /^([^\s#:-][^:]*?|-[^\s:][^:]*?)[ \t]*:(?:[ \t]+(.*))?$/;
const TOML_KEY = /^([A-Za-z0-9_.\-"' ]+?)[ \t]*=[ \t]*(.*)$/;
const TOML_TABLE = /^\[+([^\]]+)\]+[ \t]*$/;

function unquote(value: string): string {
  const text = value.trim();
  if (text.length >= 2 && (text[0] === '"' || text[0] === "'") && text.endsWith(text[0]))
    return text.slice(1, -1);
  return text;
}

/** Key/value rows of a YAML block: top-level keys, with nested lines kept under their key. */
function yamlRows(lines: string[]): [string, string][] {
  const rows: [string, string][] = [];
  for (const line of lines) {
    if (line.trim() === "" || /^#/.test(line)) continue;
    const match = /^\S/.test(line) ? YAML_KEY.exec(line) : null;
    const last = rows[rows.length - 1];
    if (match) rows.push([match[1] ?? "", match[2] ?? ""]);
    else if (last) last[1] = last[1] === "" ? line.trim() : `${last[1]}\n${line.trim()}`;
    else rows.push(["", line.trim()]);
  }
  return rows.map(([key, value]) => [key, unquote(value)]);
}

/** Key/value rows of a TOML block; keys of a table are prefixed with the table's name. */
function tomlRows(lines: string[]): [string, string][] {
  const rows: [string, string][] = [];
  let table = "";
  for (const line of lines) {
    const text = line.trim();
    if (text === "" || text.startsWith("#")) continue;
    const header = TOML_TABLE.exec(text);
    if (header) {
      table = `${(header[1] ?? "").trim()}.`;
      continue;
    }
    const match = TOML_KEY.exec(text);
    const last = rows[rows.length - 1];
    if (match) rows.push([table + unquote(match[1] ?? ""), match[2] ?? ""]);
    else if (last) last[1] = `${last[1]}\n${text}`;
    else rows.push(["", text]);
  }
  return rows.map(([key, value]) => [key, unquote(value)]);
}

function tableHtml(rows: [string, string][]): string {
  const body = rows
    .map(([key, value]) => `<tr><th>${escapeHtml(key)}</th><td>${escapeHtml(value)}</td></tr>`)
    .join("");
  return (
    `<details class="qm-front-matter"><summary>メタデータ</summary>` +
    `<table class="qm-front-matter-table"><tbody>${body}</tbody></table></details>\n`
  );
}

/** Whether the block's first line is a key, a table or a comment, as metadata begins. */
function opensBlock(opening: string, line: string): boolean {
  if (line.startsWith("#")) return true;
  return opening === "+++" ? TOML_KEY.test(line) || TOML_TABLE.test(line) : YAML_KEY.test(line);
}

/**
 * The metadata block at the start of `text`, or null when there is none. The opening fence must be
 * the first line and be followed by a key (a rule followed by text or a blank line is a rule), and
 * the block must be closed within `MAX_LINES` lines.
 */
export function splitFrontMatter(text: string): FrontMatter | null {
  const opening = text.slice(0, 3);
  const closing = FENCES[opening];
  if (closing === undefined) return null;
  const firstBreak = text.indexOf("\n");
  if (firstBreak < 0 || text.slice(3, firstBreak).replace(/\r$/, "").trim() !== "") return null;
  const lines: string[] = [];
  let at = firstBreak + 1;
  while (lines.length <= MAX_LINES && at <= text.length) {
    const next = text.indexOf("\n", at);
    const end = next < 0 ? text.length : next;
    const line = text.slice(at, end).replace(/\r$/, "");
    if (lines.length > 0 && closing.test(line)) {
      const rows = opening === "+++" ? tomlRows(lines) : yamlRows(lines);
      const title = rows.find(([key]) => key === "title")?.[1] ?? "";
      return {
        body: next < 0 ? "" : text.slice(next + 1),
        html: tableHtml(rows),
        title: title.trim() === "" ? null : title.trim(),
      };
    }
    if (lines.length === 0 && !opensBlock(opening, line)) return null;
    lines.push(line);
    if (next < 0) break;
    at = next + 1;
  }
  return null;
}
