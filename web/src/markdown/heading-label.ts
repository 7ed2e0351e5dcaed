// The text of a heading as the book shows it, for the sidebar: its inline HTML without tags, and
// then (on the page, which has an HTML parser) with its character references resolved.
import type { HeadingEntry } from "../render/types";

/**
 * A heading's inline HTML as text: tags dropped (with the content of those whose content the
 * sanitiser drops too), white space collapsed; references remain.
 */
export function labelFromInlineHtml(html: string): string {
  return html
    .replace(/<(script|style|template|noscript)\b[\s\S]*?<\/\1\s*>/gi, "")
    .replace(/<sup class="qm-fnref">[\s\S]*?<\/sup>/g, "")
    .replace(/<[^>]*>/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

let decoder: HTMLTextAreaElement | null = null;

/** Resolves the character references of a text that holds no tags, as the page's parser does. */
export function resolveReferences(text: string): string {
  if (!text.includes("&")) return text;
  decoder ??= document.createElement("textarea");
  decoder.innerHTML = text;
  return decoder.value;
}

/** The heading with its label resolved; the label goes when it says the same as the text. */
export function withShownLabel(heading: HeadingEntry): HeadingEntry {
  if (heading.label === undefined) return heading;
  const label = resolveReferences(heading.label);
  const rest = { id: heading.id, text: heading.text, level: heading.level };
  return label === heading.text ? rest : { ...rest, label };
}
