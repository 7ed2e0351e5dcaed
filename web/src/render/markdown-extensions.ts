// The Markdown that documentation written for other tools uses beyond GitHub-flavoured Markdown:
// alerts, footnotes, definition lists and math, in the order they are given to the library.
import type { MarkedExtension } from "marked";
import { alertExtensions } from "./markdown-alerts";
import { definitionListExtension } from "./markdown-deflists";
import { footnoteExtension } from "./markdown-footnotes";
import { mathExtension } from "./markdown-math";

export const documentationExtensions: MarkedExtension[] = [
  ...alertExtensions,
  footnoteExtension,
  definitionListExtension,
  mathExtension,
];

export { appendFootnotes } from "./markdown-footnotes";
