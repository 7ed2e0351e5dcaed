export { escapeHtml } from "./escape";
export { fenceWord, highlightCode, registeredLanguages } from "./highlight";
export { buildNav } from "./nav";
export { createRenderer, type CodeHighlighter } from "./renderer";
export { RENDER_BATCH_SIZE, renderFile, renderFiles, type ProgressCallback } from "./render-files";
export { fileAnchorId, fileSlug, slugify } from "./slug";
export type { HeadingEntry, NavEntry, RenderedFile } from "./types";
