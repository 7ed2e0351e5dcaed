#!/usr/bin/env node
// Writes a deterministic, realistic Markdown book for the benchmarks.
//
//   node bench/make-book.mjs <out-folder> [--files 200] [--bytes 10485760] [--seed 1]
//                            [--tagged-share 0.9] [--mermaid 20]
//
//   <out-folder>     created when missing; must not hold .md files already
//   --files N        number of Markdown files (default 200, the reader's file limit)
//   --bytes N        total size in bytes (default 10485760, the reader's total limit); the files
//                    add up to exactly N unless N asks for files over 1 MiB, which are capped at
//                    1 MiB (1048576 bytes) each so that no file is cut when read
//   --seed N         seed of the generator (default 1); the same arguments give the same bytes
//   --tagged-share F share of code fences that name their language (default 0.9); the rest are
//                    bare ``` fences
//   --mermaid N      number of ```mermaid fences in the whole book (default 20), spread evenly
//   --code-share F   share of blocks that are code fences (without it, about a quarter, drawn
//                    as before so that existing books keep their bytes)
//
// Content: Japanese and English prose with inline code, emphasis and links (external and to
// headings), headings of levels 1 to 4 with some repeated inside a file, bullet, numbered, nested
// and task lists, tables, blockquotes, fenced code in about twenty languages, and mermaid
// diagrams. File names are "<n>-<slug>.md" with n from 1, unpadded, so their order is natural.
// Prints one summary line: files, total bytes, fences (tagged, bare, mermaid).

import fs from "node:fs";
import path from "node:path";

import {
  CODE,
  EN_SENTENCES,
  H2_EN,
  H2_JA,
  JA_SENTENCES,
  LANGS,
  MERMAID,
  REPEATED,
  TERMS,
  TOPICS_EN,
  TOPICS_JA,
} from "./book-material.mjs";

const MAX_FILE_BYTES = 1048576;

function parseArgs(argv) {
  const opts = {
    files: 200,
    bytes: 10485760,
    seed: 1,
    taggedShare: 0.9,
    mermaid: 20,
  };
  const names = {
    "--files": "files",
    "--bytes": "bytes",
    "--seed": "seed",
    "--tagged-share": "taggedShare",
    "--mermaid": "mermaid",
    "--code-share": "codeShare",
  };
  let out = null;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg in names) {
      const value = Number(argv[++i]);
      if (!Number.isFinite(value) || value < 0) usage(`bad value for ${arg}`);
      opts[names[arg]] = value;
    } else if (arg.startsWith("--") || out !== null) {
      usage(`unknown argument ${arg}`);
    } else {
      out = arg;
    }
  }
  if (out === null) usage("missing <out-folder>");
  if (opts.files < 1 || !Number.isInteger(opts.files)) usage("--files must be a whole number >= 1");
  if (opts.taggedShare > 1) usage("--tagged-share must be between 0 and 1");
  if (opts.codeShare > 1) usage("--code-share must be between 0 and 1");
  return { out, ...opts };
}

function usage(message) {
  console.error(`make-book: ${message}`);
  console.error(
    "usage: node bench/make-book.mjs <out-folder> [--files 200] [--bytes 10485760] [--seed 1] [--tagged-share 0.9] [--mermaid 20]",
  );
  process.exit(2);
}

// mulberry32: small, fast and the same on every machine.
function makeRandom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

class FileWriter {
  constructor(rng, opts, counts) {
    this.rng = rng;
    this.opts = opts;
    this.counts = counts;
    this.parts = [];
    this.bytes = 0;
    this.headings = [];
  }

  add(text) {
    this.parts.push(text);
    this.bytes += Buffer.byteLength(text, "utf8");
  }

  heading(level, title) {
    this.headings.push(title);
    this.add(`${"#".repeat(level)} ${title}\n\n`);
  }

  sentence(ja) {
    const r = this.rng;
    let s = ja ? r.pick(JA_SENTENCES) : r.pick(EN_SENTENCES);
    if (r.chance(0.25))
      s += ja
        ? ` 詳しくは ${r.pick(TERMS)} を参照してください。`
        : ` See ${r.pick(TERMS)} for details.`;
    if (r.chance(0.1))
      s += ja ? ` **重要:** ${r.pick(JA_SENTENCES)}` : ` *Note:* ${r.pick(EN_SENTENCES)}`;
    if (r.chance(0.08))
      s += ` [${ja ? "公式サイト" : "the project site"}](https://example.com/docs/${r.pick(TOPICS_EN)})`;
    if (r.chance(0.05) && this.headings.length) {
      s += ` ([${ja ? "前の節" : "see above"}](#${slug(r.pick(this.headings))}))`;
    }
    return s;
  }

  paragraph() {
    const ja = this.rng.chance(0.6);
    const n = this.rng.int(2, 6);
    const sentences = [];
    for (let i = 0; i < n; i++) sentences.push(this.sentence(ja));
    this.add(sentences.join(ja ? "" : " ") + "\n\n");
  }

  list() {
    const r = this.rng;
    const kind = r.pick(["bullet", "bullet", "numbered", "task"]);
    const n = r.int(3, 7);
    let text = "";
    for (let i = 0; i < n; i++) {
      const marker =
        kind === "numbered"
          ? `${i + 1}.`
          : kind === "task"
            ? `- [${r.chance(0.4) ? "x" : " "}]`
            : "-";
      text += `${marker} ${this.sentence(r.chance(0.5))}\n`;
      if (kind === "bullet" && r.chance(0.2)) text += `  - ${this.sentence(r.chance(0.5))}\n`;
    }
    this.add(text + "\n");
  }

  table() {
    const r = this.rng;
    const cols = r.int(3, 5);
    const header = ["項目", "Name", "既定値", "Type", "説明", "Since"].slice(0, cols);
    const align = header.map(() => r.pick(["---", ":---", ":---:", "---:"]));
    let text = `| ${header.join(" | ")} |\n| ${align.join(" | ")} |\n`;
    const rows = r.int(3, 8);
    for (let i = 0; i < rows; i++) {
      const cells = header.map((_, c) =>
        c === 0
          ? r.pick(H2_JA)
          : c === 1
            ? r.pick(TERMS)
            : c === 2
              ? String(r.int(0, 4096))
              : r.pick(["文字列", "number", "真偽値", "`null`", "v1.2"]),
      );
      text += `| ${cells.join(" | ")} |\n`;
    }
    this.add(text + "\n");
  }

  quote() {
    const r = this.rng;
    const lines = [r.chance(0.3) ? "**Note**" : r.chance(0.5) ? "**注意**" : this.sentence(true)];
    for (let i = r.int(1, 2); i > 0; i--) lines.push(this.sentence(r.chance(0.5)));
    this.add(lines.map((l) => `> ${l}`).join("\n>\n") + "\n\n");
  }

  code() {
    const r = this.rng;
    const lang = r.pick(LANGS);
    const tagged = r.chance(this.opts.taggedShare);
    const source = CODE[lang];
    const lines = [];
    for (let i = r.int(1, 4); i > 0; i--) lines.push(...source);
    this.counts[tagged ? "tagged" : "bare"]++;
    this.add("```" + (tagged ? lang : "") + "\n" + lines.join("\n") + "\n```\n\n");
  }

  mermaid() {
    this.counts.mermaid++;
    this.add("```mermaid\n" + this.rng.pick(MERMAID).join("\n") + "\n```\n\n");
  }

  // Fills the file to exactly `size` bytes: whole blocks while they fit, then ASCII padding.
  build(title, size, mermaidCount) {
    const r = this.rng;
    // A file too small for its title is padding alone, so the total stays exact.
    if (Buffer.byteLength(title, "utf8") + 256 > size) return padding(size);
    this.heading(1, title);
    let mermaidLeft = mermaidCount;
    const blocks = [
      "paragraph",
      "paragraph",
      "paragraph",
      "list",
      "table",
      "quote",
      "code",
      "code",
    ];
    let section = 0;
    while (true) {
      const before = {
        parts: this.parts.length,
        bytes: this.bytes,
        headings: this.headings.length,
        counts: { ...this.counts },
        mermaidLeft,
      };
      if (r.chance(0.18)) {
        section++;
        if (r.chance(0.3)) this.heading(3, r.pick(REPEATED));
        else if (r.chance(0.25)) this.heading(4, `${r.pick(H2_EN)} ${section}`);
        else
          this.heading(
            2,
            r.chance(0.5) ? `${section}. ${r.pick(H2_JA)}` : `${r.pick(H2_EN)} (${section})`,
          );
      }
      if (mermaidLeft > 0 && r.chance(0.2)) {
        this.mermaid();
        mermaidLeft--;
      } else if (this.opts.codeShare === undefined) {
        this[r.pick(blocks)]();
      } else {
        this[r.chance(this.opts.codeShare) ? "code" : r.pick(blocks.slice(0, 6))]();
      }
      if (this.bytes > size - 64) {
        // Undo the block that did not fit.
        this.parts.length = before.parts;
        this.bytes = before.bytes;
        this.headings.length = before.headings;
        Object.assign(this.counts, before.counts);
        mermaidLeft = before.mermaidLeft;
        break;
      }
    }
    while (mermaidLeft > 0 && this.bytes + 200 < size) {
      this.mermaid();
      mermaidLeft--;
    }
    this.add(padding(size - this.bytes));
    return this.parts.join("");
  }
}

// ASCII text of exactly `size` bytes, ending with a line feed when there is room for one.
function padding(size) {
  if (size <= 0) return "";
  const filler = "Padding to an exact size keeps the benchmark repeatable. ";
  return filler.repeat(Math.ceil(size / filler.length)).slice(0, size - 1) + "\n";
}

function slug(title) {
  return title
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s-]/gu, "")
    .trim()
    .replace(/\s+/g, "-");
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  fs.mkdirSync(opts.out, { recursive: true });
  if (fs.readdirSync(opts.out).some((n) => n.toLowerCase().endsWith(".md"))) {
    usage(`${opts.out} already holds Markdown files`);
  }
  const rng = makeRandom(opts.seed);

  // Sizes vary between about 0.3 and 1.7 times the mean, then are scaled to the exact total.
  const weights = Array.from({ length: opts.files }, () => 0.3 + 1.4 * rng.next());
  const sum = weights.reduce((a, b) => a + b, 0);
  const sizes = weights.map((w) => Math.min(MAX_FILE_BYTES, Math.floor((opts.bytes * w) / sum)));
  let missing = opts.bytes - sizes.reduce((a, b) => a + b, 0);
  for (let i = 0; missing > 0 && i < sizes.length; i++) {
    const add = Math.min(missing, MAX_FILE_BYTES - sizes[i]);
    sizes[i] += add;
    missing -= add;
  }

  const counts = { tagged: 0, bare: 0, mermaid: 0 };
  let total = 0;
  for (let i = 0; i < opts.files; i++) {
    const ja = rng.chance(0.5);
    const topic = ja ? TOPICS_JA[i % TOPICS_JA.length] : TOPICS_EN[i % TOPICS_EN.length];
    const name = `${i + 1}-${topic}.md`;
    const title = ja ? `第${i + 1}章 ${topic}` : `Chapter ${i + 1}: ${topic.replace(/-/g, " ")}`;
    // Spread the mermaid fences evenly over the files.
    const mermaidHere =
      Math.floor(((i + 1) * opts.mermaid) / opts.files) -
      Math.floor((i * opts.mermaid) / opts.files);
    const text = new FileWriter(rng, opts, counts).build(title, sizes[i], mermaidHere);
    fs.writeFileSync(path.join(opts.out, name), text);
    total += Buffer.byteLength(text, "utf8");
  }
  console.log(
    `make-book: ${opts.files} files, ${total} bytes, code fences: ${counts.tagged} tagged, ${counts.bare} bare, ${counts.mermaid} mermaid -> ${opts.out}`,
  );
}

main();
