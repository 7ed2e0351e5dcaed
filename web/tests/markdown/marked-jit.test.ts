// @vitest-environment node
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Lexer, Marked, type MarkedExtension } from "marked";
import { beforeAll, describe, expect, it } from "vitest";
import {
  expandCountedGroups,
  makeMarkedJitFriendly,
  mayStartSetextHeading,
  type MarkedRuleHost,
} from "../../src/markdown/marked-jit";
import { MARKDOWN_CASES, generateMarkdown, seededRandom } from "./fixtures/markdown-corpus";

type Tables = Record<string, Record<string, Record<string, unknown>>>;

// marked's rule tables as shipped, copied before the rewrite touches the real ones.
const originalTables = copyTables(Lexer.rules as unknown as Tables);

function copyTables(tables: Tables): Tables {
  const copy: Tables = {};
  for (const [kind, sets] of Object.entries(tables)) {
    copy[kind] = {};
    for (const [name, table] of Object.entries(sets)) copy[kind][name] = { ...table };
  }
  return copy;
}

function hostOf(tables: Tables): MarkedRuleHost {
  return { Lexer: { rules: tables } };
}

const OPTION_SETS: [string, MarkedExtension][] = [
  ["gfm", { gfm: true, breaks: false }],
  ["gfm with breaks", { gfm: true, breaks: true }],
  ["without gfm", { gfm: false, breaks: false }],
  ["pedantic", { pedantic: true, gfm: false }],
];

// Random strings over the characters and words that open, close or break Markdown constructs.
function fuzzCases(seed: number, count: number): string[] {
  const rnd = seededRandom(seed);
  const pieces = (
    "* _ ** __ ` `` ``` ~~ ~ [ ] ( ) < > ! \\ # ## | :-- --- === - + 1. 2) a b word 日本 " +
    "http://x.y/z www.a.b c@d.ef &amp; <div> </div> <!-- --> <br/> [r] [r]: \" '"
  ).split(" ");
  const glue = [" ", " ", "", "\n", "\n\n", "  \n", "\n    ", "\n> ", "\n- ", "\t", "\u2028"];
  return Array.from({ length: count }, () => {
    let text = "";
    const n = 1 + Math.floor(rnd() * 40);
    for (let i = 0; i < n; i++) {
      text += pieces[Math.floor(rnd() * pieces.length)];
      text += glue[Math.floor(rnd() * glue.length)];
    }
    return text;
  });
}

// Files from the repository's book generator when it is there, so the comparison also covers the
// benchmark's book.
function bookGeneratorFiles(): string[] {
  const script = resolve(__dirname, "../../../bench/make-book.mjs");
  if (!existsSync(script)) return [];
  const dir = mkdtempSync(join(tmpdir(), "qm-book-"));
  try {
    execFileSync("node", [script, dir, "--files", "3", "--bytes", "240000", "--seed", "11"]);
    return readdirSync(dir)
      .sort()
      .map((name) => readFileSync(join(dir, name), "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const CORPUS: { label: string; text: string }[] = [
  ...MARKDOWN_CASES.map((text, i) => ({ label: `case ${i}`, text })),
  ...fuzzCases(5, 1500).map((text, i) => ({ label: `fuzz ${i}`, text })),
  ...[1, 2, 3].map((seed) => ({
    label: `generated ${seed}`,
    text: generateMarkdown(seed, 100_000),
  })),
  ...bookGeneratorFiles().map((text, i) => ({ label: `book file ${i}`, text })),
];

interface Rendering {
  tokens: string;
  html: string;
}

function renderAll(options: MarkedExtension): Rendering[] {
  const marked = new Marked(options);
  return CORPUS.map(({ text }) => {
    const tokens = marked.lexer(text);
    const tokenText = JSON.stringify({ tokens, links: tokens.links });
    return { tokens: tokenText, html: marked.parser(tokens) };
  });
}

describe("makeMarkedJitFriendly", () => {
  const before = new Map<string, Rendering[]>();

  beforeAll(() => {
    for (const [name, options] of OPTION_SETS) before.set(name, renderAll(options));
    makeMarkedJitFriendly();
  }, 60_000);

  it.each(OPTION_SETS)(
    "keeps every token and byte of HTML (%s)",
    (name, options) => {
      const expected = before.get(name) ?? [];
      const after = renderAll(options);
      const differing = CORPUS.filter(
        (_, i) => after[i]?.tokens !== expected[i]?.tokens || after[i]?.html !== expected[i]?.html,
      ).map(({ label }) => label);
      expect(differing).toEqual([]);
      expect(after).toHaveLength(CORPUS.length);
    },
    60_000,
  );

  it("leaves every anchored rule sticky and every rule free of counted groups", () => {
    const tables = Lexer.rules as unknown as Tables;
    const searched = [
      "anyPunctuation",
      "blockSkip",
      "reflinkSearch",
      "emStrongRDelimAst",
      "emStrongRDelimUnd",
    ];
    let anchored = 0;
    for (const sets of Object.values(tables)) {
      for (const table of Object.values(sets)) {
        for (const [name, rule] of Object.entries(table)) {
          if (!(rule instanceof RegExp)) continue;
          expect(expandCountedGroups(rule.source), name).toBe(rule.source);
          if (searched.includes(name) || !rule.source.startsWith("^")) continue;
          anchored++;
          expect(rule.sticky, name).toBe(true);
        }
      }
    }
    expect(anchored).toBeGreaterThan(50);
  });

  it("answers test() through exec(), never through the match-only form", () => {
    const hr = (Lexer.rules.block.gfm as unknown as Record<string, RegExp>).hr as RegExp;
    let calls = 0;
    const exec = hr.exec.bind(hr);
    hr.exec = (input: string) => {
      calls++;
      return exec(input);
    };
    try {
      expect([hr.test("---\n"), hr.test("x\n---\n"), hr.test("---\n")]).toEqual([
        true,
        false,
        true,
      ]);
      expect(calls).toBe(3);
    } finally {
      delete (hr as { exec?: unknown }).exec;
    }
  });

  it("does nothing the second time", () => {
    const rules = Lexer.rules.block.gfm as unknown as Record<string, RegExp>;
    const hr = rules.hr;
    expect(() => makeMarkedJitFriendly()).not.toThrow();
    expect(rules.hr).toBe(hr);
  });

  it.each([
    [
      "a changed rule",
      (t: Tables) => (t.block!.gfm!.hr = /^ {0,3}(?:-{3,})(?:\n+|$)/),
      "block.gfm.hr has changed",
    ],
    [
      "a changed flag",
      (t: Tables) => (t.inline!.gfm!.url = new RegExp((t.inline!.gfm!.url as RegExp).source)),
      "inline.gfm.url has changed",
    ],
    [
      "a new rule",
      (t: Tables) => (t.block!.gfm!.footnote = /^\[\^x\]/),
      "block.gfm.footnote is new",
    ],
    ["a removed rule", (t: Tables) => delete t.inline!.breaks!.br, "inline.breaks.br is gone"],
  ])("refuses %s and leaves the rules alone", (_, change, problem) => {
    const tables = copyTables(originalTables);
    change(tables);
    const untouched = copyTables(tables);
    expect(() => makeMarkedJitFriendly(hostOf(tables))).toThrow(
      `marked's rules are not the ones marked-jit was written for (${problem}); ` +
        "check each rewrite against the new rules and renew the fingerprints",
    );
    expect(tables).toEqual(untouched);
  });
});

describe("expandCountedGroups", () => {
  it.each([
    ["(?:-[\\t ]*){3,}", "(?:-[\\t ]*)(?:-[\\t ]*)(?:-[\\t ]*)(?:-[\\t ]*)*"],
    ["(?:x){2}", "(?:x)(?:x)"],
    ["(?:a|b)+?c", "(?:a|b)(?:a|b)*?c"],
    ["(?:(?:a){2}b)+", "(?:(?:a)(?:a)b)(?:(?:a)(?:a)b)*"],
    ["(?:a\\)){2,}", "(?:a\\))(?:a\\))(?:a\\))*"],
    ["(?:\\([^)]*\\)|[(]){2}", "(?:\\([^)]*\\)|[(])(?:\\([^)]*\\)|[(])"],
    ["[(?:a)+](?:\\]){1}", "[(?:a)+](?:\\]){1}"],
    ["(a)+(?:a)*(?:a)?(?:a){0,3}(?=a)+", "(a)+(?:a)*(?:a)?(?:a){0,3}(?=a)+"],
  ])("%s", (source, expected) => {
    expect(expandCountedGroups(source)).toBe(expected);
  });

  it.each([
    ["(?:(a)){2}", "counted group with a capture cannot be expanded: (?:(a))"],
    ["(?:a){2,4}", "bounded counted group is not expanded: (?:a){2,4}"],
  ])("refuses %s", (source, message) => {
    expect(() => expandCountedGroups(source)).toThrow(message);
  });
});

describe("mayStartSetextHeading", () => {
  it.each([
    ["Title\n===", true],
    ["a\nb\n  ---\n", true],
    ["a\n===x\n", false],
    ["a\n\n===\n", false],
    ["a\n \t\n===\n", false],
    ["a\u2028b\n===\n", false],
    ["a\n    ===\n", false],
    ["no underline\nat all\n", false],
    ["===\n", false],
  ])("%j gives %s", (input, expected) => {
    expect(mayStartSetextHeading(input)).toBe(expected);
  });

  it("never rejects input that one of marked's setext-heading rules matches", () => {
    const rules = ["normal", "gfm", "pedantic"].map(
      (set) => originalTables.block![set]!.lheading as RegExp,
    );
    const rnd = seededRandom(3);
    const alphabet = ["a", "b", "=", "-", " ", "\n", "\n", ">", "#", "\t", "\u2028", "*", "|"];
    let matched = 0;
    for (let i = 0; i < 30000; i++) {
      let input = "";
      const n = 1 + Math.floor(rnd() * 14);
      for (let k = 0; k < n; k++) input += alphabet[Math.floor(rnd() * alphabet.length)];
      if (rules.some((rule) => rule.test(input))) {
        matched++;
        expect(mayStartSetextHeading(input), JSON.stringify(input)).toBe(true);
      }
    }
    expect(matched).toBeGreaterThan(500);
  });
});
