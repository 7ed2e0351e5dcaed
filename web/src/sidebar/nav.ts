import type { NavEntry, RenderedFile } from "../render/types";
import { hasBidiControl, showBidiControls } from "../util/visible-controls";

/**
 * The sidebar entries: each file with its headings of levels 1 to 3. Bidirectional controls in
 * names and headings are written out (a heading without any is the file's own record).
 */
export function buildNav(files: readonly RenderedFile[]): NavEntry[] {
  return files.map((file) => ({
    id: file.fileId,
    name: showBidiControls(file.name),
    headings: file.headings
      .filter((heading) => heading.level <= 3)
      .map((heading) =>
        hasBidiControl(heading.text)
          ? { ...heading, text: showBidiControls(heading.text) }
          : heading,
      ),
    ...(file.title && file.headings.length === 0 ? { title: showBidiControls(file.title) } : {}),
  }));
}
