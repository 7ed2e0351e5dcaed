// Footnotes: "[^label]" in the text refers to a definition "[^label]: text" (continued by lines
// indented four spaces) anywhere in the same file. Notes are numbered per file in the order they
// are first referred to and listed at the end of their file, each with a link back to where it was
// referred to; their ids carry the file's slug, so they are unique in the book. The state of one
// document lives on its token list, never between documents.
import type { MarkedExtension, Token, TokensList, Tokens } from "marked";
import { escapeHtml } from "../util/escape";
import { fileSlugOfRenderer } from "./renderer-file";
import { slugify } from "./slug";

interface Notes {
  definitions: Map<string, Tokens.Generic>;
  numbers: Map<string, number>;
  refs: Map<string, number>;
}

const NOTES = Symbol("footnotes");
type WithNotes = { [NOTES]?: Notes };

function notesOf(tokens: Token[] | TokensList): Notes {
  const holder = tokens as WithNotes;
  holder[NOTES] ??= { definitions: new Map(), numbers: new Map(), refs: new Map() };
  return holder[NOTES];
}

const BRACKET = 91; // "["
const CARET = 94; // "^"
const DEFINITION =
  /^\[\^([^\]\n]+)\]:[ \t]*([^\n]*(?:\n|$)(?:(?:[ \t]*\n)*(?:    |\t)[^\n]*(?:\n|$))*)/;
const REFERENCE = /^\[\^([^\]\n]+)\]/;

function noteId(parser: { renderer: object }, label: string): string {
  return `${fileSlugOfRenderer(parser.renderer)}--fn-${slugify(label)}`;
}

const startsNote = (src: string): boolean =>
  src.charCodeAt(0) === BRACKET && src.charCodeAt(1) === CARET;

export const footnoteExtension: MarkedExtension = {
  extensions: [
    {
      name: "footnoteDefinition",
      level: "block",
      tokenizer(src) {
        if (!startsNote(src)) return undefined;
        const match = DEFINITION.exec(src);
        if (!match) return undefined;
        const label = (match[1] ?? "").toLowerCase();
        const text = (match[2] ?? "").replace(/^(?: {4}|\t)/gm, "");
        const token: Tokens.Generic = {
          type: "footnoteDefinition",
          raw: match[0],
          label,
          tokens: this.lexer.blockTokens(text, []),
        };
        const notes = notesOf(this.lexer.tokens);
        if (!notes.definitions.has(label)) notes.definitions.set(label, token);
        return token;
      },
      renderer: () => "",
    },
    {
      name: "footnoteReference",
      level: "inline",
      tokenizer(src) {
        if (!startsNote(src)) return undefined;
        const match = REFERENCE.exec(src);
        const label = (match?.[1] ?? "").toLowerCase();
        const notes = notesOf(this.lexer.tokens);
        // A reference to a note that is not defined stays text.
        if (!match || !notes.definitions.has(label)) return undefined;
        const number = notes.numbers.get(label) ?? notes.numbers.size + 1;
        notes.numbers.set(label, number);
        const count = (notes.refs.get(label) ?? 0) + 1;
        notes.refs.set(label, count);
        return { type: "footnoteReference", raw: match[0], label, number, count };
      },
      renderer(token) {
        const id = noteId(this.parser, token.label as string);
        const count = token.count as number;
        const refId = `${id}-ref${count > 1 ? `-${count}` : ""}`;
        return (
          `<sup class="qm-fnref"><a id="${refId}" href="#${id}" class="qm-link qm-link-anchor">` +
          `${token.number as number}</a></sup>`
        );
      },
    },
    {
      name: "footnotes",
      renderer(token) {
        const items = (token.items as Array<{ label: string; count: number; tokens: Token[] }>)
          .map(({ label, count, tokens }) => {
            const id = noteId(this.parser, label);
            const back = Array.from({ length: count }, (_, k) => {
              const ref = `${id}-ref${k > 0 ? `-${k + 1}` : ""}`;
              const mark = k > 0 ? `↩<sup>${k + 1}</sup>` : "↩";
              return ` <a href="#${ref}" class="qm-link qm-link-anchor qm-fnback" aria-label="本文へ戻る">${mark}</a>`;
            }).join("");
            const body = this.parser.parse(tokens).trimEnd();
            const inner = body.endsWith("</p>") ? `${body.slice(0, -4)}${back}</p>` : body + back;
            return `<li id="${id}">${inner}</li>\n`;
          })
          .join("");
        return `<section class="qm-footnotes" aria-label="${escapeHtml("脚注")}"><ol>\n${items}</ol></section>\n`;
      },
    },
  ],
  hooks: {
    processAllTokens(tokens) {
      appendFootnotes(tokens);
      return tokens;
    },
  },
};

/** Puts the list of the notes referred to at the end of a document's tokens. */
export function appendFootnotes(tokens: Token[] | TokensList): void {
  const notes = (tokens as WithNotes)[NOTES];
  if (!notes || notes.numbers.size === 0) return;
  const items = [...notes.numbers.keys()].map((label) => ({
    label,
    count: notes.refs.get(label) ?? 1,
    tokens: (notes.definitions.get(label)?.tokens as Token[] | undefined) ?? [],
  }));
  tokens.push({ type: "footnotes", raw: "", items } as Tokens.Generic);
}
