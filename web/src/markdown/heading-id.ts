// A heading's own id, written after it as "{#id}" (as many documentation tools allow):
// "## Install {#setup}" is the heading "Install" with the slug "setup".
import type { Tokens } from "marked";

const CUSTOM_ID = /[ \t]+\{#([^\s{}]+)\}[ \t]*$/;

/** The heading without its "{#id}", and the id; null when it has none. */
export function customHeadingId(
  token: Tokens.Heading,
): { id: string; text: string; tokens: Tokens.Heading["tokens"] } | null {
  const match = CUSTOM_ID.exec(token.text);
  const last = token.tokens[token.tokens.length - 1];
  if (!match || last?.type !== "text") return null;
  const own = CUSTOM_ID.exec(last.raw);
  if (!own) return null;
  const text = token.text.slice(0, match.index);
  const raw = last.raw.slice(0, own.index);
  const trimmed = { ...last, raw, text: raw } as Tokens.Text;
  if ("tokens" in trimmed) delete trimmed.tokens;
  return { id: match[1] ?? "", text, tokens: [...token.tokens.slice(0, -1), trimmed] };
}
