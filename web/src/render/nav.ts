import type { NavEntry, RenderedFile } from "./types";

/** The sidebar entries: each file with its headings of levels 1 to 3. */
export function buildNav(files: readonly RenderedFile[]): NavEntry[] {
  return files.map((file) => ({
    id: file.fileId,
    name: file.name,
    headings: file.headings.filter((heading) => heading.level <= 3),
    ...(file.title && file.headings.length === 0 ? { title: file.title } : {}),
  }));
}
