// GitHub's alerts: a block quote whose first line is "[!NOTE]", "[!TIP]", "[!IMPORTANT]",
// "[!WARNING]" or "[!CAUTION]". The npm extension recognises them and brings the icons; the
// titles are the viewer's own, in Japanese. Its recognition is applied to each block quote as it
// is rendered, not through the library's walk over every token, whose cost grows with the square
// of a document's tokens.
import markedAlert from "marked-alert";
import type { MarkedExtension, Parser, Tokens } from "marked";

const TITLES: Record<string, string> = {
  note: "注記",
  tip: "ヒント",
  important: "重要",
  warning: "警告",
  caution: "注意",
};

interface AlertMeta {
  variant: string;
  icon: string;
  title: string;
}

const recognise = markedAlert().walkTokens as (token: Tokens.Generic) => void;

/** The alert a block quote is, as HTML; null for a plain block quote. */
export function alertHtml(parser: Parser, token: Tokens.Blockquote): string | null {
  if (!token.text.startsWith("[!")) return null;
  const alert = token as Tokens.Generic;
  recognise(alert);
  if (alert.type !== "alert") return null;
  const meta = alert.meta as AlertMeta;
  const title = TITLES[meta.variant] ?? meta.title;
  const body = parser.parse((alert.tokens as Tokens.Generic[] | undefined) ?? []);
  return (
    `<div class="qm-alert qm-alert-${meta.variant}">` +
    `<p class="qm-alert-title">${meta.icon}${title}</p>\n${body}</div>\n`
  );
}

/** The same for an instance of the library that renders with its own renderer (benchmarks). */
export const alertExtension: MarkedExtension = {
  renderer: {
    blockquote(token) {
      return alertHtml(this.parser, token) ?? false;
    },
  },
};
