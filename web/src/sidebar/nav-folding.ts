// Which files of the sidebar have their headings folded away. Every change makes a new map.

export type Folding = Readonly<Record<string, boolean>>;

interface Entry {
  id: string;
}

/** The folding of a freshly shown list: all folded when there are several files, none for one. */
export function initialFolding(entries: readonly Entry[]): Folding {
  const folded = entries.length > 1;
  return Object.fromEntries(entries.map((entry) => [entry.id, folded]));
}

/** Whether there is at least one entry and every entry is folded. */
export function allFolded(entries: readonly Entry[], folding: Folding): boolean {
  return entries.length > 0 && entries.every((entry) => folding[entry.id] === true);
}

/** Unfolds every entry when all are folded, folds every entry otherwise. */
export function foldAll(entries: readonly Entry[], folding: Folding): Folding {
  const folded = !allFolded(entries, folding);
  return Object.fromEntries(entries.map((entry) => [entry.id, folded]));
}

/** The folding with one entry's flag set. */
export function withFolded(folding: Folding, id: string, folded: boolean): Folding {
  return { ...folding, [id]: folded };
}
