// Definition lists, as many documentation tools write them: one or more term lines, then one or
// more definitions each starting with ": " (continued by lines indented two spaces or more);
// groups may be separated by one blank line.
//
//   Term
//   : Its definition
import type { MarkedExtension, Tokens } from "marked";

/** Lines that begin another kind of block cannot be terms. */
const OTHER_BLOCK = /^(?: {4}|\t| {0,3}(?:[#>|]|[-*+][ \t]|\d{1,9}[.)][ \t]|```|~~~|<))/;
const DEFINITION = /^ {0,3}:[ \t]+/;
const CONTINUED = /^(?: {2,}|\t)\S/;

interface Group {
  terms: string[];
  definitions: string[];
}

/** The lines of `src` up to the end of the list, or 0 when no list starts here. */
function readList(lines: string[]): { groups: Group[]; used: number } {
  const groups: Group[] = [];
  let at = 0;
  while (at < lines.length) {
    const start = at;
    const terms: string[] = [];
    while (
      at < lines.length &&
      (lines[at] ?? "").trim() !== "" &&
      !DEFINITION.test(lines[at] ?? "")
    ) {
      if (OTHER_BLOCK.test(lines[at] ?? "")) break;
      terms.push((lines[at] ?? "").trim());
      at += 1;
    }
    if (terms.length === 0 || !DEFINITION.test(lines[at] ?? ""))
      return { groups, used: groups.length ? start : 0 };
    const definitions: string[] = [];
    while (at < lines.length && DEFINITION.test(lines[at] ?? "")) {
      let text = (lines[at] ?? "").replace(DEFINITION, "");
      at += 1;
      while (at < lines.length) {
        const line = lines[at] ?? "";
        const blankThenMore = line.trim() === "" && CONTINUED.test(lines[at + 1] ?? "");
        if (!CONTINUED.test(line) && !blankThenMore) break;
        text += `\n${line.replace(/^(?: {2,4}|\t)/, "")}`;
        at += 1;
      }
      definitions.push(text);
    }
    groups.push({ terms, definitions });
    // One blank line may part this group from the next.
    if ((lines[at] ?? "x").trim() === "" && at + 1 < lines.length) {
      const next = readList(lines.slice(at + 1, at + 1 + 2));
      if (next.groups.length > 0 || DEFINITION.test(lines[at + 2] ?? "")) at += 1;
      else return { groups, used: at };
    }
  }
  return { groups, used: at };
}

/** Whether a definition line (up to three spaces, ":", a space or tab) starts at `at`. */
function definitionAt(src: string, at: number): boolean {
  let i = at;
  while (i < at + 3 && src.charCodeAt(i) === 32) i += 1;
  if (src.charCodeAt(i) !== 58) return false;
  const next = src.charCodeAt(i + 1);
  return next === 32 || next === 9;
}

/** At most this many lines are looked at for one list: beyond, it goes on as the next block. */
const MAX_LINES = 2_000;

export const definitionListExtension: MarkedExtension = {
  extensions: [
    {
      name: "definitionList",
      level: "block",
      tokenizer(src) {
        // Cheap refusal first: a definition line as the second or third line.
        const firstBreak = src.indexOf("\n");
        if (firstBreak < 0) return undefined;
        if (!definitionAt(src, firstBreak + 1)) {
          const second = src.indexOf("\n", firstBreak + 1);
          if (second < 0 || !definitionAt(src, second + 1)) return undefined;
        }
        const lines = src.split("\n", MAX_LINES);
        const { groups, used } = readList(lines);
        if (groups.length === 0 || used === 0) return undefined;
        const raw = lines.slice(0, used).join("\n") + (used < lines.length ? "\n" : "");
        return {
          type: "definitionList",
          raw,
          groups: groups.map((group) => ({
            terms: group.terms.map((term) => this.lexer.inlineTokens(term)),
            definitions: group.definitions.map((text) => this.lexer.blockTokens(text, [])),
          })),
        };
      },
      renderer(token: Tokens.Generic) {
        const groups = token.groups as Array<{
          terms: Tokens.Generic[][];
          definitions: Tokens.Generic[][];
        }>;
        const body = groups
          .map(
            ({ terms, definitions }) =>
              terms.map((term) => `<dt>${this.parser.parseInline(term)}</dt>\n`).join("") +
              definitions
                .map((tokens) => `<dd>${this.parser.parse(tokens).trimEnd()}</dd>\n`)
                .join(""),
          )
          .join("");
        return `<dl class="qm-deflist">\n${body}</dl>\n`;
      },
    },
  ],
};
