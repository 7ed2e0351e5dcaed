// The reader's place in a book, kept over a reload and, with the folder, over a restart.

/** A heading or file start, and how far below the view's top edge it was (negative: above). */
export interface ReadingPlace {
  id: string;
  offset: number;
}

/** A place in the book of one folder, as the settings keep it. */
export interface FolderPlace extends ReadingPlace {
  folder: string;
}

/** Only ids the book's renderer makes: a file's slug, "--", then more. */
const BOOK_ID = /^[^\s]+--[^\s]+$/u;
/** Offsets stay within a few views of the place's element. */
const MAX_OFFSET_PX = 100_000;

/** The stored place, when `value` is one; anything else (an older or damaged file) is none. */
export function storedPlace(value: unknown): FolderPlace | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const { folder, id, offset } = value as Record<string, unknown>;
  if (typeof folder !== "string" || folder === "") return null;
  if (typeof id !== "string" || !BOOK_ID.test(id) || id.length > 1000) return null;
  if (typeof offset !== "number" || !Number.isFinite(offset) || Math.abs(offset) > MAX_OFFSET_PX) {
    return null;
  }
  return { folder, id, offset: Math.round(offset) };
}
