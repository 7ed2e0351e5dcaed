// The component tests' one harness: the page-side API over a fake native side that records every
// request, and a fresh store.
import { setTransport } from "../../src/api/bridge";
import { FakeTransport } from "../../src/api/fake-transport";
import { createApi } from "../../src/api/native";
import { defaultSettings, emptyBook, uiStore } from "../../src/store";

export function installFakeShell(): FakeTransport {
  const shell = new FakeTransport({ db_save_settings: () => null, app_quit: () => null });
  setTransport(shell);
  Object.defineProperty(window, "api", { value: createApi(), configurable: true, writable: true });
  Object.assign(uiStore.settings, defaultSettings());
  Object.assign(uiStore.book, emptyBook());
  uiStore.modals.font = false;
  uiStore.applyFontSettings();
  return shell;
}

/** The settings saved through `shell` so far, one patch per save. */
export function savedPatches(shell: FakeTransport): Record<string, unknown>[] {
  return shell
    .callsOf("db_save_settings")
    .map((call) => call.args.patch as Record<string, unknown>);
}
