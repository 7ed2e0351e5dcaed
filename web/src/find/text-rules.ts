// What of a file's markup is text a reader reads, for find and copy alike. The text is taken from
// the file's HTML for the whole book and from the page for the files in it; both follow these
// rules, so that the n-th match of a file is the n-th match in its section.

/** The copy button the view puts in each code box. */
export const CODE_COPY_CLASS = "qm-code-copy";

/** Elements of ours whose text is no part of the book: heading marks, language labels, buttons. */
export const SKIPPED_CLASSES: readonly string[] = ["qm-anchor", "qm-code-lang", CODE_COPY_CLASS];

/** Elements whose contents nobody reads as text (and that the parser reads as plain text). */
export const RAW_TEXT_TAGS: ReadonlySet<string> = new Set([
  "script",
  "style",
  "textarea",
  "title",
  "noscript",
  "iframe",
  "noembed",
  "noframes",
  "xmp",
]);

/** Elements whose contents are skipped (the raw text ones and a template's inert markup). */
export const SKIPPED_TAGS: ReadonlySet<string> = new Set([...RAW_TEXT_TAGS, "template"]);

/** A line break element reads as a line feed. */
export const LINE_BREAK = "\n";

/**
 * A drawn diagram (or its error block) reads as its source, which it keeps in this attribute: in
 * a file's HTML the diagram is still its source block. So does a typeset formula.
 */
export const DIAGRAM_SOURCE = "data-source";
export const DIAGRAM_CLASSES: readonly string[] = [
  "qm-mermaid-wrap",
  "qm-mermaid-error",
  "qm-math",
];
