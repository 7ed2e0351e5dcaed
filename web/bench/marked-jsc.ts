// Times marked in WebKit's JavaScript engine (run by bench/marked-jsc.sh through qm_jsc_run):
// MB/s by file size and on a book of many files, either as marked ships ("plain") or with the
// rule rewrite of src/render/marked-jit.ts ("fixed"). Each row ends with a checksum of the HTML so
// the two runs can be compared. "patterns" parses the mixed corpus once, for
// JSC_dumpCompiledRegExpPatterns=1 to list the rules that stay interpreted.
//
//   qm_jsc_run marked-jsc.js plain|fixed|patterns [book-file ...]

import { Marked, Tokenizer } from "marked";
import { makeMarkedJitFriendly } from "../src/render/marked-jit";
import { MARKDOWN_CASES, generateMarkdown } from "../tests/render/fixtures/markdown-corpus";

declare const print: (text: string) => void;
declare const now: () => number;
declare const cpuNow: () => number;
declare const readFile: (path: string) => string;
declare const scriptArgs: string[];

const KIB = 1024;
const MIB = 1024 * KIB;
const mode = scriptArgs[0] ?? "fixed";
if (mode !== "plain" && mode !== "profile-plain") makeMarkedJitFriendly();
const marked = new Marked({ gfm: true, breaks: false });

function checksum(text: string, sum: number): number {
  for (let i = 0; i < text.length; i++) sum = (Math.imul(sum, 31) + text.charCodeAt(i)) >>> 0;
  return sum;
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
    sum = checksum(marked.parse(file) as string, sum);
    slowest = Math.max(slowest, cpuNow() - t);
    bytes += file.length;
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

if (mode === "profile" || mode === "profile-plain") {
  // Processor time per tokenizer method, to see which rules the time goes to.
  const spent = new Map<string, [number, number]>();
  const proto = Tokenizer.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const original = proto[name];
    if (name === "constructor" || typeof original !== "function") continue;
    proto[name] = function (this: unknown, ...args: unknown[]) {
      const t = cpuNow();
      const result = original.apply(this, args);
      const entry = spent.get(name) ?? [0, 0];
      entry[0] += cpuNow() - t;
      entry[1]++;
      spent.set(name, entry);
      return result;
    };
  }
  const text = generateMarkdown(7, 2 * 1000 * 1000);
  const t0 = cpuNow();
  const tokens = marked.lexer(text);
  const t1 = cpuNow();
  marked.parser(tokens);
  const t2 = cpuNow();
  print(
    `lex ${(t1 - t0).toFixed(0)} ms, render ${(t2 - t1).toFixed(0)} ms for ${text.length} chars`,
  );
  for (const [name, [ms, calls]] of [...spent].sort((a, b) => b[1][0] - a[1][0])) {
    print(`${pad(name, 12)} ${pad(ms.toFixed(1), 9)} ms ${pad(String(calls), 8)} calls`);
  }
} else if (mode === "patterns") {
  for (const text of MARKDOWN_CASES) marked.parse(text);
  marked.parse(generateMarkdown(1, 300 * KIB));
  for (const options of [{ gfm: false }, { breaks: true }, { pedantic: true }]) {
    const other = new Marked(options);
    for (const text of MARKDOWN_CASES) other.parse(text);
    other.parse(generateMarkdown(2, 100 * KIB));
  }
  print("parsed");
} else {
  // Warm the engine's tiers up so that the first row is not the one paying for it.
  for (let i = 0; i < 20; i++) marked.parse(generateMarkdown(900 + i, 5 * KIB));
  const files = (count: number, bytes: number, seed: number): string[] =>
    Array.from({ length: count }, (_, i) => generateMarkdown(seed + i, bytes));
  print(
    "      size     run  files       MB   wall ms    cpu ms      MB/s     ms/MB    max ms   checksum",
  );
  const rows: Row[] = [
    { label: "5 KB", files: files(200, 5 * 1000, 100) },
    { label: "50 KB", files: files(40, 50 * 1000, 300) },
    { label: "200 KB", files: files(10, 200 * 1000, 400) },
    { label: "1 MiB", files: files(mode === "plain" ? 1 : 4, MIB, 500) },
    { label: "book", files: files(200, Math.floor((10 * MIB) / 200), 1000) },
  ];
  const extra = scriptArgs.slice(1);
  if (extra.length > 0) rows.push({ label: "files", files: extra.map((path) => readFile(path)) });
  for (const row of rows) measure(row);
}
