// Keeps the reader's place in the settings, so that the next start opens the last folder where
// the reader left it. Nothing is saved at exit, so the place is saved once the reader has rested.
import { startSave, type UiStore } from "../store";
import type { FolderPlace } from "../view/reading-place";

/** The place is saved once the view has not moved for this long. */
export const PLACE_SAVE_DELAY_MS = 1500;

export interface PlaceSaverDeps {
  /** Where the reader is now; null when there is no place worth keeping (no book, the manual). */
  place: () => FolderPlace | null;
  store: Pick<UiStore, "settings" | "saveSettingsRemote">;
}

export interface PlaceSaver {
  /** The view moved: the place is saved after the next rest. */
  moved(): void;
  /** Saves nothing more. */
  stop(): void;
}

const samePlace = (a: FolderPlace | null, b: FolderPlace | null): boolean =>
  a?.folder === b?.folder && a?.id === b?.id && a?.offset === b?.offset;

export function createPlaceSaver(deps: PlaceSaverDeps): PlaceSaver {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const save = (): void => {
    const place = deps.place();
    if (!place || samePlace(place, deps.store.settings.lastPlace)) return;
    deps.store.settings.lastPlace = place;
    startSave(deps.store, "the reader's place");
  };
  return {
    moved() {
      clearTimeout(timer);
      timer = setTimeout(save, PLACE_SAVE_DELAY_MS);
    },
    stop() {
      clearTimeout(timer);
    },
  };
}
