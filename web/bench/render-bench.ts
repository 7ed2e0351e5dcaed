// The rendering benchmark's body; bench/render-bench.mjs loads it with jsdom in place.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import process from "node:process";
import { fileURLToPath } from "node:url";
import type { MarkdownFile } from "../src/api/types";
import { highlightCode, highlighter } from "../src/markdown/highlight";
import { parseMarkdown, parsePlain } from "../src/markdown/markdown";
import { renderFiles } from "../src/render/render-files";
import { createRenderer } from "../src/markdown/renderer";
import { sanitizeHtml } from "../src/sanitize/sanitize";
import { fileSlug } from "../src/markdown/slug";

const GENERATOR = fileURLToPath(new URL("../../bench/make-book.mjs", import.meta.url));
const encoder = new TextEncoder();
const bytes = (text: string) => encoder.encode(text).length;

interface Options {
  book?: string;
  generatorArgs: string[];
}

function parseArgs(args: string[]): Options {
  const options: Options = { generatorArgs: [] };
  const generator: Record<string, string> = { "--files": "200", "--bytes": "10485760" };
  for (let i = 0; i < args.length; i += 2) {
    const [flag, value] = [args[i], args[i + 1]];
    if (flag === undefined || value === undefined) throw new Error(`missing value after ${flag}`);
    if (flag === "--book") options.book = value;
    else if (["--files", "--bytes", "--seed", "--tagged-share", "--mermaid"].includes(flag))
      generator[flag] = value;
    else throw new Error(`unknown option ${flag}`);
  }
  options.generatorArgs = Object.entries(generator).flat();
  return options;
}

function readBook(folder: string): MarkdownFile[] {
  return readdirSync(folder)
    .filter((name) => name.toLowerCase().endsWith(".md"))
    .sort((a, b) => a.localeCompare(b, "en", { numeric: true }))
    .map((name) => ({
      name,
      path: join(folder, name),
      content: readFileSync(join(folder, name), "utf8"),
    }));
}

function makeBook(generatorArgs: string[]): { folder: string; cleanup: () => void } {
  if (!existsSync(GENERATOR)) throw new Error(`the book generator ${GENERATOR} is missing`);
  const folder = mkdtempSync(join(tmpdir(), "qm-render-bench-"));
  execFileSync(process.execPath, [GENERATOR, folder, ...generatorArgs], { stdio: "inherit" });
  return { folder, cleanup: () => rmSync(folder, { recursive: true, force: true }) };
}

// Wall time and the process's CPU time (all threads), in milliseconds. On a shared, busy machine
// the CPU time is the steadier of the two.
interface Span {
  wall: number;
  cpu: number;
}
const zero = (): Span => ({ wall: 0, cpu: 0 });
function mark(): Span {
  const usage = process.cpuUsage();
  return { wall: performance.now(), cpu: (usage.user + usage.system) / 1000 };
}
function since(start: Span): Span {
  const end = mark();
  return { wall: end.wall - start.wall, cpu: end.cpu - start.cpu };
}
function add(total: Span, part: Span): void {
  total.wall += part.wall;
  total.cpu += part.cpu;
}

const seconds = (ms: number) => (ms / 1000).toFixed(2).padStart(7);
const rate = (byteCount: number, ms: number) =>
  ((byteCount / 1e6 / ms) * 1000).toFixed(2).padStart(7);

function row(stage: string, span: Span, byteCount: number, of: string): string {
  return (
    `${stage.padEnd(30)} wall ${seconds(span.wall)} s ${rate(byteCount, span.wall)} MB/s | ` +
    `cpu ${seconds(span.cpu)} s ${rate(byteCount, span.cpu)} MB/s  (of ${of})`
  );
}

export async function main(args: string[]): Promise<void> {
  const options = parseArgs(args);
  const generated = options.book ? null : makeBook(options.generatorArgs);
  try {
    const files = readBook(options.book ?? generated!.folder);
    const markdownBytes = files.reduce((sum, file) => sum + bytes(file.content), 0);

    // Warm the engine's compiled code on a few files so the first stage is not charged for it.
    await renderFiles(files.slice(0, 10));

    const fullStart = mark();
    await renderFiles(files);
    const full = since(fullStart);

    // The same work again, stage by stage.
    const marked = zero();
    const sanitize = zero();
    let htmlBytes = 0;
    const code = {
      named: { span: zero(), count: 0, bytes: 0 },
      detected: { span: zero(), count: 0, bytes: 0 },
    };
    const timedHighlight = (text: string, word: string) => {
      const start = mark();
      const html = highlightCode(text, word);
      const kind = word !== "" && highlighter.getLanguage(word) ? code.named : code.detected;
      add(kind.span, since(start));
      kind.count += 1;
      kind.bytes += bytes(text);
      return html;
    };
    for (const file of files) {
      const start = mark();
      const html = parseMarkdown(
        file.content,
        createRenderer(fileSlug(file.name), [], new Set(), timedHighlight),
      );
      add(marked, since(start));
      const parsed = mark();
      sanitizeHtml(html);
      add(sanitize, since(parsed));
      htmlBytes += bytes(html);
    }
    const highlight = zero();
    add(highlight, code.named.span);
    add(highlight, code.detected.span);
    marked.wall -= highlight.wall;
    marked.cpu -= highlight.cpu;

    const floorStart = mark();
    for (const file of files) parsePlain(file.content);
    const floor = since(floorStart);

    const codeBytes = code.named.bytes + code.detected.bytes;
    console.log(
      `book: ${files.length} files, ${(markdownBytes / 1e6).toFixed(2)} MB of Markdown, ` +
        `${code.named.count + code.detected.count} code blocks ` +
        `(${code.named.count} with a known language, ${code.detected.count} detected; ` +
        `${(codeBytes / 1e6).toFixed(2)} MB of code), ` +
        `${(htmlBytes / 1e6).toFixed(2)} MB of HTML before sanitising`,
    );
    // Figures from a busy machine are not comparable; say how busy it was.
    const load = loadavg().map((value) => value.toFixed(1));
    console.log(`load average at the end: ${load.join(" ")}`);
    console.log(row("marked with our renderer", marked, markdownBytes, "Markdown"));
    console.log(row("highlighting, all blocks", highlight, codeBytes, "code"));
    console.log(row("  named language", code.named.span, code.named.bytes, "code"));
    console.log(row("  automatic detection", code.detected.span, code.detected.bytes, "code"));
    console.log(row("sanitising", sanitize, htmlBytes, "HTML"));
    console.log(row("full pipeline (renderFiles)", full, markdownBytes, "Markdown"));
    console.log(row("floor: bare marked.parse", floor, markdownBytes, "Markdown"));
    console.log(
      `full pipeline / floor: wall ${(full.wall / floor.wall).toFixed(1)} x, ` +
        `cpu ${(full.cpu / floor.cpu).toFixed(1)} x`,
    );
    const staged = marked.cpu + highlight.cpu + sanitize.cpu;
    const share = (span: Span) => `${((span.cpu / staged) * 100).toFixed(0)} %`;
    console.log(
      `where the CPU time goes: marked ${share(marked)}, highlighting ${share(highlight)} ` +
        `(detection ${share(code.detected.span)}), sanitising ${share(sanitize)}`,
    );
  } finally {
    generated?.cleanup();
  }
}
