// The folders opened last, newest first, as the settings menu lists them.

export const RECENT_LIMIT = 10;

/** The kept list: strings only, no repeats, at most the limit; anything else is an empty list. */
export function storedRecent(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const folders = value.filter(
    (folder): folder is string => typeof folder === "string" && folder !== "",
  );
  return [...new Set(folders)].slice(0, RECENT_LIMIT);
}

/** `list` with `folder` at its head (moved there when it was already in it). */
export function withRecent(list: readonly string[], folder: string): string[] {
  if (folder === "") return [...list];
  return [folder, ...list.filter((kept) => kept !== folder)].slice(0, RECENT_LIMIT);
}

/** `list` without `folder`. */
export function withoutRecent(list: readonly string[], folder: string): string[] {
  return list.filter((kept) => kept !== folder);
}
