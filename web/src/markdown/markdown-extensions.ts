// The Markdown that documentation written for other tools uses beyond GitHub-flavoured Markdown:
// footnotes, definition lists and math. Alerts are made by the file's renderer (see
// markdown-alerts.ts).
//
// The library calls every tokenizer of an extension at every block and at every inline position,
// each call with its own setup; the rules are therefore given to it as one block tokenizer and one
// inline tokenizer that try them in turn (which keeps the library's speed on documents that use
// none of them), while each token type keeps its own renderer.
import type {
  MarkedExtension,
  TokenizerAndRendererExtension,
  TokenizerExtensionFunction,
  TokenizerStartFunction,
} from "marked";
import { definitionListExtension } from "./markdown-deflists";
import { footnoteExtension } from "./markdown-footnotes";
import { mathExtension } from "./markdown-math";

const parts = [footnoteExtension, definitionListExtension, mathExtension];
const rules = parts.flatMap((part) => part.extensions ?? []);

function tokenizersOf(level: "block" | "inline"): TokenizerExtensionFunction[] {
  return rules.flatMap((rule) =>
    "level" in rule && rule.level === level && rule.tokenizer ? [rule.tokenizer] : [],
  );
}

const blockRules = tokenizersOf("block");
const inlineRules = tokenizersOf("inline");
const inlineStarts = rules.flatMap((rule): TokenizerStartFunction[] =>
  "start" in rule && rule.start ? [rule.start] : [],
);

const combined: TokenizerAndRendererExtension[] = [
  {
    name: "documentationBlock",
    level: "block",
    tokenizer(src, tokens) {
      for (const rule of blockRules) {
        const token = rule.call(this, src, tokens);
        if (token) return token;
      }
      return undefined;
    },
  },
  {
    name: "documentationInline",
    level: "inline",
    start(src) {
      let first: number | undefined;
      for (const start of inlineStarts) {
        const at = start.call(this, src);
        if (typeof at === "number" && at >= 0 && (first === undefined || at < first)) first = at;
      }
      return first;
    },
    tokenizer(src, tokens) {
      for (const rule of inlineRules) {
        const token = rule.call(this, src, tokens);
        if (token) return token;
      }
      return undefined;
    },
  },
  ...rules.flatMap((rule): TokenizerAndRendererExtension[] =>
    "renderer" in rule && rule.renderer ? [{ name: rule.name, renderer: rule.renderer }] : [],
  ),
];

export const documentationExtensions: MarkedExtension[] = [
  { extensions: combined, hooks: footnoteExtension.hooks ?? null },
];

const DEFINITION_LINE = /\n {0,3}:[ \t]/;
/** Two dollars on one line around text that neither starts nor ends with a space ("$x$"). */
const MATH = /\$[^\s$](?:[^$\n]*[^\s$\\])?\$(?!\d)/;

/**
 * Whether a document may use any of these rules: math needs "$$" or "$…$" on one line (shell
 * and PHP code rarely has it), footnotes "[^", a definition list a line starting with ": ". A document
 * that cannot is parsed without the rules, at the library's own speed.
 */
export function mayUseDocumentationRules(source: string): boolean {
  return (
    source.includes("[^") ||
    source.includes("$$") ||
    MATH.test(source) ||
    DEFINITION_LINE.test(source)
  );
}

export { appendFootnotes } from "./markdown-footnotes";
