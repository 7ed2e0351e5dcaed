// Times marked in WebKit's JavaScript engine (run by bench/marked-jsc.sh through qm_jsc_run):
// MB/s by file size and on a book of many files, either as marked ships ("plain") or with the
// rule rewrite of src/markdown/marked-jit.ts ("fixed"). MB/s and ms/MB come from the processor time
// of the script's thread, which a machine shared with other work does not inflate as much as the
// wall time (shown too); "max ms" is the slowest single file. Each row ends with a checksum of the
// HTML so the two runs can be compared. "patterns" parses the mixed corpus once, for
// JSC_dumpCompiledRegExpPatterns=1 to list the rules that stay interpreted.
//
//   qm_jsc_run marked-jsc.js plain|fixed|patterns [label:list-file ...]

import { Marked } from "marked";
import { makeMarkedJitFriendly } from "../src/markdown/marked-jit";
import { alertExtension } from "../src/markdown/markdown-alerts";
import {
  documentationExtensions,
  mayUseDocumentationRules,
} from "../src/markdown/markdown-extensions";
import { MARKDOWN_CASES, generateMarkdown } from "../tests/markdown/fixtures/markdown-corpus";

declare const print: (text: string) => void;
declare const now: () => number;
declare const cpuNow: () => number;
declare const readFile: (path: string) => string;
declare const scriptArgs: string[];

const KIB = 1024;
const MIB = 1024 * KIB;
const mode = scriptArgs[0] ?? "fixed";
if (mode !== "plain") makeMarkedJitFriendly();
const marked = new Marked({ gfm: true, breaks: false });
// "docs" adds the rules for documentation written for other tools (alerts, footnotes, math …).
const withDocs = mode.startsWith("docs");
const documentation = new Marked({ gfm: true, breaks: false }).use(
  ...documentationExtensions,
  alertExtension,
);
/** The instance the page would parse `text` with. */
const parserFor = (text: string): Marked =>
  withDocs && mayUseDocumentationRules(text) ? documentation : marked;

/** Every rule of the documentation extensions at work, for "docs-patterns". */
const DOCS_TEXT = [
  "> [!NOTE]\n> A note.\n",
  "Text[^1] and $x^2$ and $$\\int x$$, costs $5.\n\n[^1]: The note\n    continued.\n",
  "$$\n\\sum_i i\n$$\n",
  "Term\n: Definition\n  more\n\nOther\n: Again\n",
  "## Heading {#own-id}\n",
].join("\n");

function checksum(text: string, sum: number): number {
  for (let i = 0; i < text.length; i++) sum = (Math.imul(sum, 31) + text.charCodeAt(i)) >>> 0;
  return sum;
}

function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800 || (c >= 0xd800 && c < 0xe000))
      bytes += 2; // a surrogate: half of 4
    else bytes += 3;
  }
  return bytes;
}

function pad(value: string, width: number): string {
  return value.length >= width ? value : " ".repeat(width - value.length) + value;
}

interface Row {
  label: string;
  files: string[];
}

function measure({ label, files }: Row): void {
  let bytes = 0;
  let sum = 7;
  let slowest = 0;
  const start = now();
  const startCpu = cpuNow();
  for (const file of files) {
    const t = cpuNow();
    sum = checksum(parserFor(file).parse(file) as string, sum);
    slowest = Math.max(slowest, cpuNow() - t);
    bytes += utf8Length(file);
  }
  const ms = cpuNow() - startCpu;
  const wall = now() - start;
  const mb = bytes / 1e6;
  print(
    [
      pad(label, 10),
      pad(mode, 6),
      pad(String(files.length), 5),
      pad(mb.toFixed(2), 7),
      pad(wall.toFixed(0), 8),
      pad(ms.toFixed(0), 8),
      pad((mb / (ms / 1000)).toFixed(2), 8),
      pad(((ms / mb) * 1).toFixed(1), 9),
      pad(slowest.toFixed(0), 8),
      pad(sum.toString(16), 9),
    ].join("  "),
  );
}

// Sets of files given as label:list-file pairs (one path a line), else the built-in generator.
const given = scriptArgs.slice(1).map((arg) => {
  const colon = arg.indexOf(":");
  const paths = readFile(arg.slice(colon + 1))
    .split("\n")
    .filter(Boolean);
  return { label: arg.slice(0, colon), files: paths.map((path) => readFile(path)) };
});

if (mode.endsWith("patterns")) {
  if (withDocs) for (let i = 0; i < 50; i++) parserFor(DOCS_TEXT).parse(DOCS_TEXT.repeat(20));
  for (const text of MARKDOWN_CASES) parserFor(text).parse(text);
  marked.parse(generateMarkdown(1, 300 * KIB));
  for (const options of [{ gfm: false }, { breaks: true }, { pedantic: true }]) {
    const other = new Marked(options);
    for (const text of MARKDOWN_CASES) other.parse(text);
    other.parse(generateMarkdown(2, 100 * KIB));
  }
  print("parsed");
} else {
  // Warm the engine's tiers up so that the first row is not the one paying for it.
  for (let i = 0; i < 20; i++) {
    const text = generateMarkdown(900 + i, 5 * KIB);
    parserFor(text).parse(text);
  }
  const files = (count: number, bytes: number, seed: number): string[] =>
    Array.from({ length: count }, (_, i) => generateMarkdown(seed + i, bytes));
  print(
    "      size     run  files       MB   wall ms    cpu ms      MB/s     ms/MB    max ms   checksum",
  );
  const rows: Row[] =
    given.length > 0
      ? given
      : [
          { label: "5 KB", files: files(200, 5 * 1000, 100) },
          { label: "50 KB", files: files(40, 50 * 1000, 300) },
          { label: "200 KB", files: files(10, 200 * 1000, 400) },
          { label: "1 MiB", files: files(mode === "plain" ? 1 : 4, MIB, 500) },
          { label: "book", files: files(200, Math.floor((10 * MIB) / 200), 1000) },
        ];
  for (const row of rows) measure(row);
}
