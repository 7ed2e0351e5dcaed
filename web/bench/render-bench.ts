// The rendering benchmark's body; bench/render-bench.mjs loads it with jsdom in place.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import type { MarkdownFile } from "../src/api/types";
import { highlightCode, highlighter } from "../src/render/highlight";
import { parseMarkdown, parsePlain } from "../src/render/markdown";
import { renderFiles } from "../src/render/render-files";
import { createRenderer } from "../src/render/renderer";
import { sanitizeHtml } from "../src/render/sanitize";
import { fileSlug } from "../src/render/slug";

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

const seconds = (ms: number) => (ms / 1000).toFixed(2).padStart(7);
const rate = (byteCount: number, ms: number) =>
  ((byteCount / 1e6 / ms) * 1000).toFixed(2).padStart(7);

function row(stage: string, ms: number, byteCount: number, of: string): string {
  return `${stage.padEnd(34)} ${seconds(ms)} s ${rate(byteCount, ms)} MB/s  (of ${of})`;
}

export async function main(args: string[]): Promise<void> {
  const options = parseArgs(args);
  const generated = options.book ? null : makeBook(options.generatorArgs);
  try {
    const files = readBook(options.book ?? generated!.folder);
    const markdownBytes = files.reduce((sum, file) => sum + bytes(file.content), 0);

    // Warm the engine's compiled code on a few files so the first stage is not charged for it.
    await renderFiles(files.slice(0, 10));

    const fullStart = performance.now();
    await renderFiles(files);
    const fullMs = performance.now() - fullStart;

    // The same work again, stage by stage.
    let markedMs = 0;
    let sanitizeMs = 0;
    let htmlBytes = 0;
    const code = { named: { ms: 0, count: 0, bytes: 0 }, detected: { ms: 0, count: 0, bytes: 0 } };
    const timedHighlight = (text: string, word: string) => {
      const start = performance.now();
      const html = highlightCode(text, word);
      const kind = word !== "" && highlighter.getLanguage(word) ? code.named : code.detected;
      kind.ms += performance.now() - start;
      kind.count += 1;
      kind.bytes += bytes(text);
      return html;
    };
    for (const file of files) {
      const start = performance.now();
      const html = parseMarkdown(
        file.content,
        createRenderer(fileSlug(file.name), [], new Set(), timedHighlight),
      );
      const parsed = performance.now();
      sanitizeHtml(html);
      sanitizeMs += performance.now() - parsed;
      markedMs += parsed - start;
      htmlBytes += bytes(html);
    }
    const highlightMs = code.named.ms + code.detected.ms;
    markedMs -= highlightMs;

    const floorStart = performance.now();
    for (const file of files) parsePlain(file.content);
    const floorMs = performance.now() - floorStart;

    const codeBytes = code.named.bytes + code.detected.bytes;
    console.log(
      `book: ${files.length} files, ${(markdownBytes / 1e6).toFixed(2)} MB of Markdown, ` +
        `${code.named.count + code.detected.count} code blocks ` +
        `(${code.named.count} with a known language, ${code.detected.count} detected; ` +
        `${(codeBytes / 1e6).toFixed(2)} MB of code), ` +
        `${(htmlBytes / 1e6).toFixed(2)} MB of HTML before sanitising`,
    );
    // Figures from a busy machine are not comparable; say how busy it was.
    console.log(
      `load average at the end: ${loadavg()
        .map((load) => load.toFixed(1))
        .join(" ")}`,
    );
    console.log(row("marked with our renderer", markedMs, markdownBytes, "Markdown"));
    console.log(row("highlighting, all blocks", highlightMs, codeBytes, "code"));
    console.log(row("  named language", code.named.ms, code.named.bytes, "code"));
    console.log(row("  automatic detection", code.detected.ms, code.detected.bytes, "code"));
    console.log(row("sanitising", sanitizeMs, htmlBytes, "HTML"));
    console.log(row("full pipeline (renderFiles)", fullMs, markdownBytes, "Markdown"));
    console.log(row("floor: bare marked.parse", floorMs, markdownBytes, "Markdown"));
    console.log(`full pipeline / floor: ${(fullMs / floorMs).toFixed(1)} x`);
    const share = (ms: number) =>
      `${((ms / (markedMs + highlightMs + sanitizeMs)) * 100).toFixed(0)} %`;
    console.log(
      `where the time goes: marked ${share(markedMs)}, highlighting ${share(highlightMs)} ` +
        `(detection ${share(code.detected.ms)}), sanitising ${share(sanitizeMs)}`,
    );
  } finally {
    generated?.cleanup();
  }
}
