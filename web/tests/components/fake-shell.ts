// Puts the page-side API over a fake native side and gives the component tests a fresh store.
import { setTransport } from "../../src/api/bridge";
import { FakeTransport } from "../../src/api/fake-transport";
import { createApi } from "../../src/api/native";
import { defaultSettings, emptyBook, uiStore } from "../../src/store";

export function installFakeShell(): FakeTransport {
  const shell = new FakeTransport({ db_save_settings: () => null });
  setTransport(shell);
  Object.defineProperty(window, "api", { value: createApi(), configurable: true, writable: true });
  Object.assign(uiStore.settings, defaultSettings());
  Object.assign(uiStore.book, emptyBook());
  uiStore.modals.font = false;
  return shell;
}
