// GitHub's alerts: a block quote whose first line is "[!NOTE]", "[!TIP]", "[!IMPORTANT]",
// "[!WARNING]" or "[!CAUTION]". The npm extension recognises them and brings the icons; the
// titles are the viewer's own, in Japanese.
import markedAlert from "marked-alert";
import type { MarkedExtension, Tokens } from "marked";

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

/** Recognition (the npm extension) and our markup for it, in the order they must be used. */
export const alertExtensions: MarkedExtension[] = [
  markedAlert(),
  {
    extensions: [
      {
        name: "alert",
        renderer(token: Tokens.Generic): string {
          const meta = token.meta as AlertMeta;
          const title = TITLES[meta.variant] ?? meta.title;
          const body = this.parser.parse((token.tokens as Tokens.Generic[] | undefined) ?? []);
          return (
            `<div class="qm-alert qm-alert-${meta.variant}">` +
            `<p class="qm-alert-title">${meta.icon}${title}</p>\n${body}</div>\n`
          );
        },
      },
    ],
  },
];
