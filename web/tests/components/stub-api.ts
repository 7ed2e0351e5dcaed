// A stand-in for window.api and a clean store for the component tests.
import { vi } from "vitest";
import type { NativeApi } from "../../src/api/types";
import { defaultSettings, uiStore } from "../../src/store";

export function installStubApi() {
  const api = {
    saveSettings: vi.fn<NativeApi["saveSettings"]>(async () => null),
    quit: vi.fn<NativeApi["quit"]>(async () => {}),
  };
  Object.defineProperty(window, "api", {
    value: api as unknown as NativeApi,
    configurable: true,
    writable: true,
  });
  Object.assign(uiStore.settings, defaultSettings());
  uiStore.applyFontSettings();
  return api;
}
