// Makes marked's tokenizer rules fast in the web view's JavaScript engine without changing a single
// match.
//
// marked tries its `^`-anchored rules on the whole rest of the document for every block. WebKit's
// regular-expression JIT stops a `^`-anchored pattern after the first position, but its interpreter
// does not: it retries at every later position. Every rule the JIT cannot compile therefore costs
// time proportional to the remaining input, and a parse becomes quadratic in the file's length.
// A rule falls to the interpreter when it holds a counted group with a minimum of one or more
// (`(?:-[\t ]*){3,}`), when a pattern with a back-reference is ever run through `test()` (that
// compiled form cannot hold back-references, and the failure sticks to the pattern's source), or
// when the JIT runs out of room during a long match (a group repeated once per line, past about
// eight lines). So each anchored rule is replaced by a sticky copy (matching only at position 0,
// which is all `^` allows anyway), with counted groups written out as plain sequences and `test()`
// answered through `exec()`; the setext-heading rule is guarded by a line scan that rejects, without
// the regular expression, every block that cannot be an underlined heading; and the paragraph,
// block-quote and table rules are walked line by line.
//
// The rewrite is made for the exact rule sources of the marked version in package.json: every rule
// is fingerprinted, and a changed, added or removed rule makes `makeMarkedJitFriendly` throw, so an
// upgrade of marked is caught by the tests instead of silently turning slow (or wrong) again.

import { Lexer } from "marked";
import { FINGERPRINTS } from "./marked-jit-fingerprints";

/** Where marked keeps its rule tables: the `marked` module, a `Marked` instance or `Lexer` itself. */
export interface MarkedRuleHost {
  Lexer: { readonly rules: object };
}

type RuleSets = Record<string, Record<string, unknown>>;

/** Marks rule tables already rewritten, so that a second call changes nothing. */
const PATCHED = Symbol.for("quillmere.markedJitFriendly");

// Rules searched on purpose (a global flag and `lastIndex` loops, or a single character): their
// counted groups are written out, but they keep their flags. All others are anchored at the start.
const SEARCHED = new Set([
  "anyPunctuation",
  "blockSkip",
  "reflinkSearch",
  "emStrongRDelimAst",
  "emStrongRDelimUnd",
  "_backpedal",
]);

/** A 53-bit string hash (cyrb53) of a rule's flags and source: enough to notice any change. */
export function fingerprint(re: RegExp): string {
  const text = `${re.flags}/${re.source}`;
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  const hash = 4294967296 * (2097151 & h2) + (h1 >>> 0);
  return `${text.length}:${hash.toString(16)}`;
}

/**
 * Writes every non-capturing group with a minimum count of one or more (`(?:x){3,}`, `(?:x){2}`,
 * `(?:x)+`) out as that many copies followed by the optional rest, which matches exactly the same.
 */
export function expandCountedGroups(source: string): string {
  for (;;) {
    const next = expandFirstCountedGroup(source);
    if (next === source) return source;
    source = next;
  }
}

const QUANTIFIER = /^(?:\{(\d+)(,?)(\d*)\}|\+)(\??)/;

// Index of the last character of the escape or character class that starts at `i`.
function skipEscapeOrClass(source: string, i: number): number {
  if (source[i] === "\\") return i + 1;
  for (i++; i < source.length && source[i] !== "]"; i++) if (source[i] === "\\") i++;
  return i;
}

// Finds the first group, in order of its closing parenthesis (so inner groups come first), that has
// a counted quantifier with a minimum of one or more, and expands it.
function expandFirstCountedGroup(source: string): string {
  const opens: number[] = [];
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === "\\" || c === "[") {
      i = skipEscapeOrClass(source, i);
    } else if (c === "(") {
      opens.push(i);
    } else if (c === ")") {
      const start = opens.pop();
      if (start === undefined) throw new Error(`unbalanced rule source: ${source}`);
      const q = QUANTIFIER.exec(source.slice(i + 1));
      if (!q || !source.startsWith("(?:", start)) continue;
      const min = q[1] === undefined ? 1 : Number(q[1]);
      const open = q[1] === undefined || q[2] === ",";
      const max = open ? (q[3] ? Number(q[3]) : Infinity) : min;
      if (min < 1 || (min === 1 && max === 1)) continue;
      const group = source.slice(start, i + 1);
      if (hasCapture(group.slice(1))) {
        throw new Error(`counted group with a capture cannot be expanded: ${group}`);
      }
      if (max !== min && max !== Infinity) {
        throw new Error(`bounded counted group is not expanded: ${group}${q[0]}`);
      }
      const rest = max === Infinity ? `${group}*${q[4]}` : "";
      return source.slice(0, start) + group.repeat(min) + rest + source.slice(i + 1 + q[0].length);
    }
  }
  return source;
}

// Whether a pattern source opens a capturing group ("(" outside a class, not escaped, not "(?:",
// "(?=", "(?!", "(?<=" or "(?<!").
function hasCapture(source: string): boolean {
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === "\\" || c === "[") {
      i = skipEscapeOrClass(source, i);
    } else if (c === "(" && !/^\?(?:[:=!]|<[=!])/.test(source.slice(i + 1, i + 4))) {
      return true;
    }
  }
  return false;
}

/** An anchored rule matched only at the start of its input, by both `exec` and `test`. */
class AnchoredRule extends RegExp {
  constructor(source: string, flags: string) {
    super(source, flags.includes("y") ? flags : `${flags}y`);
  }

  override exec(input: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(input);
  }

  // Through `exec`, so that a back-reference pattern is never compiled in the match-only form the
  // JIT cannot build (which would leave it interpreted for good).
  override test(input: string): boolean {
    return this.exec(input) !== null;
  }
}

// The pieces of the setext-heading guard, each tried at the start of one line.
const UNDERLINE = / {0,3}(?:=+|-+) *(?:\n|$)/y;
const BLANK_THEN_NEWLINE = /\s*?\n/y;
const PLAIN_LINE = /[^\n\r\u2028\u2029]*/y;

function matchesAt(re: RegExp, input: string, at: number): boolean {
  re.lastIndex = at;
  return re.test(input);
}

/**
 * Whether a setext heading can start at the beginning of `input`. Its text runs over lines that
 * hold no other line terminator than "\n", never across a line followed by a blank one, up to an
 * underline of "=" or "-". Answering no is exact; yes leaves the decision to the rule itself.
 */
export function mayStartSetextHeading(input: string): boolean {
  let lineStart = 0;
  for (;;) {
    PLAIN_LINE.lastIndex = lineStart;
    PLAIN_LINE.test(input);
    const end = PLAIN_LINE.lastIndex;
    if (end >= input.length || input.charCodeAt(end) !== 10) return false;
    lineStart = end + 1;
    if (matchesAt(UNDERLINE, input, lineStart)) return true;
    if (matchesAt(BLANK_THEN_NEWLINE, input, lineStart)) return false;
  }
}

/** The setext-heading rule, tried only where the guard allows a heading. */
class SetextHeadingRule extends AnchoredRule {
  override exec(input: string): RegExpExecArray | null {
    return mayStartSetextHeading(input) ? super.exec(input) : null;
  }
}

// The rules below repeat a group once per line with a large condition inside. The JIT keeps a fixed
// amount of room per repetition, which such a condition fills after a few lines (about 8 lines of a
// paragraph, table or block quote); past that the whole match is redone in the interpreter at about
// 10 µs a line. These rules are therefore walked line by line here, with only the condition left to
// a compiled expression tried at the start of each line. A greedy repetition that nothing follows
// takes as many lines as it can, so the first line that fails ends the match, exactly as in the
// rule; the result carries the rule's captures, unmatched ones undefined.

/** Splits a rule's source around its per-line condition, throwing when the shape is not the known one. */
function splitSource(source: string, head: string, tail: string): [string, string] {
  const at = source.indexOf(head);
  if (at < 0 || !source.endsWith(tail) || at + head.length > source.length - tail.length) {
    throw new Error(`rule has an unexpected shape: ${source}`);
  }
  return [source.slice(0, at), source.slice(at + head.length, source.length - tail.length)];
}

function captureCount(source: string, flags: string): number {
  return (
    (new RegExp(`(?:${source})|`, flags.replace("y", "")).exec("") as RegExpExecArray).length - 1
  );
}

function execResult(input: string, captures: (string | undefined)[], total: number) {
  const result = captures.concat(new Array(total + 1 - captures.length).fill(undefined));
  const array = result as unknown as RegExpExecArray;
  array.index = 0;
  array.input = input;
  array.groups = undefined;
  return array;
}

/**
 * End of the paragraph whose first line starts at `start` (not empty): the end of the last line
 * before an empty line, a line `stop` matches at, or the end of the input.
 */
function paragraphEnd(input: string, start: number, stop: RegExp): number {
  const first = input.indexOf("\n", start);
  let end = first < 0 ? input.length : first;
  for (;;) {
    const next = end + 1;
    if (end >= input.length || next >= input.length || input.charCodeAt(next) === 10) return end;
    stop.lastIndex = next;
    if (stop.exec(input) !== null) return end;
    const lineEnd = input.indexOf("\n", next);
    end = lineEnd < 0 ? input.length : lineEnd;
  }
}

/** `^([^\n]+(?:\n(?!STOP)[^\n]+)*)`, the paragraph. */
class ParagraphRule extends AnchoredRule {
  private readonly stop: RegExp;
  private readonly captures: number;

  constructor(source: string, flags: string) {
    super(source, flags);
    const [, stop] = splitSource(source, "^([^\\n]+(?:\\n(?!", ")[^\\n]+)*)");
    this.stop = new RegExp(`(?:${stop})`, `${flags}y`);
    this.captures = captureCount(source, flags);
  }

  override exec(input: string): RegExpExecArray | null {
    if (input.length === 0 || input.charCodeAt(0) === 10) return null;
    const text = input.slice(0, paragraphEnd(input, 0, this.stop));
    return execResult(input, [text, text], this.captures);
  }
}

const BLOCKQUOTE_MARKER = / {0,3}> ?/y;

/** `^( {0,3}> ?(PARAGRAPH|[^\n]*)(?:\n|$))+`, the block quote, with a paragraph inside. */
class BlockquoteRule extends AnchoredRule {
  private readonly stop: RegExp;
  private readonly captures: number;

  constructor(source: string, flags: string) {
    super(source, flags);
    const [head, stop] = splitSource(
      source,
      "(([^\\n]+(?:\\n(?!",
      ")[^\\n]+)*)|[^\\n]*)(?:\\n|$))+",
    );
    if (head !== "^( {0,3}> ?") throw new Error(`rule has an unexpected shape: ${source}`);
    this.stop = new RegExp(`(?:${stop})`, `${flags}y`);
    this.captures = captureCount(source, flags);
  }

  override exec(input: string): RegExpExecArray | null {
    let pos = 0;
    let last: (string | undefined)[] | null = null;
    while (pos < input.length) {
      BLOCKQUOTE_MARKER.lastIndex = pos;
      if (!BLOCKQUOTE_MARKER.test(input)) break;
      const inner = BLOCKQUOTE_MARKER.lastIndex;
      let lineEnd: number;
      let paragraph: string | undefined;
      if (inner < input.length && input.charCodeAt(inner) !== 10) {
        lineEnd = paragraphEnd(input, inner, this.stop);
        paragraph = input.slice(inner, lineEnd);
      } else {
        lineEnd = inner;
      }
      const end = lineEnd < input.length ? lineEnd + 1 : lineEnd;
      last = [input.slice(pos, end), input.slice(inner, lineEnd), paragraph];
      pos = end;
    }
    return last ? execResult(input, [input.slice(0, pos), ...last], this.captures) : null;
  }
}

// What `.` matches: anything but a line terminator.
const LINE_REST = /[^\n\r\u2028\u2029]*/y;

/** The table: `HEADER\nDELIMITER(?:\n((?:(?!STOP).*(?:\n|$))*)\n*|$)`. */
class TableRule extends AnchoredRule {
  private readonly head: RegExp;
  private readonly stop: RegExp;
  private readonly captures: number;

  constructor(source: string, flags: string) {
    super(source, flags);
    const [head, stop] = splitSource(source, "(?:\\n((?:(?!", ").*(?:\\n|$))*)\\n*|$)");
    // The header and delimiter lines as the rule would take them: followed by a line end.
    this.head = new RegExp(`${head}(?=\\n|$)`, `${flags}y`);
    this.stop = new RegExp(`(?:${stop})`, `${flags}y`);
    this.captures = captureCount(source, flags);
  }

  override exec(input: string): RegExpExecArray | null {
    this.head.lastIndex = 0;
    const head = this.head.exec(input);
    if (!head) return null;
    const afterHead = head[0].length;
    let rows: string | undefined;
    let end = afterHead;
    if (afterHead < input.length) {
      let row = afterHead + 1;
      while (row < input.length) {
        this.stop.lastIndex = row;
        if (this.stop.exec(input) !== null) break;
        LINE_REST.lastIndex = row;
        LINE_REST.test(input);
        const lineEnd = LINE_REST.lastIndex;
        if (lineEnd >= input.length) {
          row = lineEnd;
        } else if (input.charCodeAt(lineEnd) === 10) {
          row = lineEnd + 1;
        } else {
          break;
        }
      }
      rows = input.slice(afterHead + 1, row);
      end = row;
      while (end < input.length && input.charCodeAt(end) === 10) end++;
    }
    return execResult(input, [input.slice(0, end), head[1], head[2], rows], this.captures);
  }
}

/**
 * Rewrites marked's rule tables in place so that every rule runs compiled in WebKit's engine, with
 * the same matches. Applies to every `Marked` instance and lexer of that marked module, since they
 * share the tables; call it once before parsing (later calls do nothing). Throws when the rules are
 * not the ones this rewrite was made for.
 */
export function makeMarkedJitFriendly(host: MarkedRuleHost = { Lexer }): void {
  const sets = host.Lexer.rules as Record<string, RuleSets>;
  const tables: [string, Record<string, unknown>][] = [];
  for (const kind of ["block", "inline"]) {
    for (const [name, table] of Object.entries(sets[kind] ?? {}))
      tables.push([`${kind}.${name}`, table]);
  }
  if (tables.every(([, table]) => PATCHED in table)) return;
  checkFingerprints(tables);
  // Every replacement is built before the first is put in, so that a failure leaves marked as it was.
  const rewritten = new Map<RegExp, RegExp>();
  const changes: [Record<string, unknown>, string, RegExp][] = [];
  for (const [, table] of tables) {
    for (const [name, rule] of Object.entries(table)) {
      if (!(rule instanceof RegExp)) continue;
      let replacement = rewritten.get(rule);
      if (!replacement) {
        const source = expandCountedGroups(rule.source);
        if (SEARCHED.has(name)) {
          // Searched, not anchored: only the groups need writing out, the rest stays as it is.
          replacement = source === rule.source ? rule : new RegExp(source, rule.flags);
        } else if (name === "lheading") {
          replacement = new SetextHeadingRule(source, rule.flags);
        } else if (name === "paragraph") {
          replacement = new ParagraphRule(source, rule.flags);
        } else if (name === "blockquote") {
          replacement = new BlockquoteRule(source, rule.flags);
        } else if (name === "table") {
          replacement = new TableRule(source, rule.flags);
        } else {
          replacement = new AnchoredRule(source, rule.flags);
        }
        rewritten.set(rule, replacement);
      }
      changes.push([table, name, replacement]);
    }
  }
  for (const [table, name, replacement] of changes) table[name] = replacement;
  for (const [, table] of tables) Object.defineProperty(table, PATCHED, { value: true });
}

// Every regular expression in the tables must be one this rewrite knows, and every known one must
// still be there: a new, changed or removed rule needs a fresh look.
function checkFingerprints(tables: [string, Record<string, unknown>][]): void {
  const problems: string[] = [];
  const seen = new Set<string>();
  for (const [tableName, table] of tables) {
    for (const [name, rule] of Object.entries(table)) {
      if (!(rule instanceof RegExp)) continue;
      const key = `${tableName}.${name}`;
      seen.add(key);
      const expected = FINGERPRINTS[key];
      if (expected === undefined) problems.push(`${key} is new`);
      else if (fingerprint(rule) !== expected) problems.push(`${key} has changed`);
    }
  }
  for (const key of Object.keys(FINGERPRINTS)) if (!seen.has(key)) problems.push(`${key} is gone`);
  if (problems.length > 0) {
    throw new Error(
      `marked's rules are not the ones marked-jit was written for (${problems.join(", ")}); ` +
        "check each rewrite against the new rules and renew the fingerprints",
    );
  }
}
