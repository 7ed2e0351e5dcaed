// The settings menu's actions that reach beyond the menu: the two switches and quitting.
import type { NativeApi } from "../api/types";
import { startSave, type UiStore } from "../store";

export type SwitchKey = "darkMode" | "restoreLastFolder" | "followFiles";

export const QUIT_QUESTION = "アプリを終了しますか？";

/** Flips a switch's setting and starts saving every setting, without waiting for the save. */
export function flipSetting(store: UiStore, key: SwitchKey): void {
  store.settings[key] = !store.settings[key];
  startSave(store);
}

/** Asks with the web view's confirmation box and quits only when the user confirms. */
export function confirmQuit(confirm: (question: string) => boolean, api: NativeApi): void {
  if (!confirm(QUIT_QUESTION)) return;
  api.quit().catch((failure: unknown) => console.error("quitting failed", failure));
}
