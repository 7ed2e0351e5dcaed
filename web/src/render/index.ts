export { escapeHtml } from "../util/escape";
export { fenceWord, highlightCode, registeredLanguages } from "../markdown/highlight";
export { buildNav } from "../sidebar/nav";
export { createRenderer, type CodeHighlighter } from "../markdown/renderer";
export { RENDER_BATCH_SIZE, renderFile, renderFiles, type ProgressCallback } from "./render-files";
export { fileAnchorId, fileSlug, slugify } from "../markdown/slug";
export type { HeadingEntry, NavEntry, RenderedFile } from "./types";
