import type { MarkdownFile } from "../api/types";

/** One heading of a rendered file. */
export interface HeadingEntry {
  /** Element id, unique among the headings of its file. */
  id: string;
  /** The heading's Markdown source text, inline markup left as written. */
  text: string;
  /** 1 to 6. */
  level: number;
  /** The heading as the book shows it (inline markup and entities resolved), when not `text`. */
  label?: string;
}

/** A Markdown file after rendering: the file's own fields plus what the views need. */
export interface RenderedFile extends MarkdownFile {
  slug: string;
  /** `slug` + "--__file__": id of the file's anchor element. */
  fileId: string;
  /** The file anchor followed by the sanitised HTML of the content. */
  html: string;
  headings: HeadingEntry[];
  /** The `title` of the file's metadata block, when it has one. */
  title?: string;
}

/** A file's sidebar entry. */
export interface NavEntry {
  id: string;
  name: string;
  /** The file's headings of levels 1 to 3. */
  headings: HeadingEntry[];
  /** What the entry shows instead of the name: the metadata's title of a file without headings. */
  title?: string;
}
