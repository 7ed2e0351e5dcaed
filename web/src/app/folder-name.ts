import { showBidiControls } from "../util/visible-controls";

/**
 * The name shown for a book's folder: the last piece of the path, split at "/" and "\" with
 * empty pieces dropped; the whole text when no piece is left. Empty for an empty path.
 */
export function folderNameOf(folder: string): string {
  if (folder === "") return "";
  const pieces = folder.split(/[/\\]/).filter((piece) => piece !== "");
  // Shown as a label: bidirectional controls are written out (see visible-controls.ts).
  return showBidiControls(pieces.at(-1) ?? folder);
}
