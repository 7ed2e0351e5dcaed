import { describe, expect, it, vi } from "vitest";
import type { NativeApi } from "../../src/api/types";
import {
  clampNumber,
  fontDefaults,
  fontRanges,
  sanitizeFontName,
} from "../../src/store/font-rules";
import { createUiStore, defaultSettings } from "../../src/store/ui-store";

type Save = (patch: Record<string, unknown>) => Promise<unknown>;

function storeWith(stored: unknown, saveSettings = vi.fn<Save>(async () => null)) {
  const api = { getSettings: vi.fn(async () => stored), saveSettings } as unknown as NativeApi;
  const root = document.createElement("html");
  const store = createUiStore(
    () => api,
    () => root,
  );
  return { store, root, saveSettings };
}

const property = (root: HTMLElement, name: string) => root.style.getPropertyValue(name);

describe("clampNumber", () => {
  const range = fontRanges.bodyFontSize;
  it.each([
    [40, 28],
    [5, 10],
    [16, 16],
    ["16", 16],
    [" 12.5 ", 12.5],
    ["", 10],
    ["   ", 10],
    [true, 10],
    [false, 10],
    [null, 10],
    ["abc", 15],
    ["0x10", 15],
    ["12px", 15],
    [undefined, 15],
    [Number.NaN, 15],
    [Number.POSITIVE_INFINITY, 15],
    ["Infinity", 15],
    [[], 15],
    [{}, 15],
  ])("%j gives %j", (value, expected) => {
    expect(clampNumber(value, range, 15)).toBe(expected);
  });

  it("clamps fractional ranges", () => {
    expect(clampNumber(0.5, fontRanges.headingFontScale, 1)).toBe(0.8);
    expect(clampNumber(2, fontRanges.tocScale, 1)).toBe(1.4);
    expect(clampNumber("1e0", fontRanges.tocScale, 1)).toBe(1);
  });
});

describe("sanitizeFontName", () => {
  it.each([
    ['My "Font"; {x}', "My Font x"],
    ["Noto\\Sans's", "NotoSanss"],
    ["  Yu Gothic  ", "Yu Gothic"],
    ["   ", ""],
    [null, ""],
    [undefined, ""],
    [12, "12"],
    ["x".repeat(70), "x".repeat(60)],
    [" ;" + "y".repeat(61), "y".repeat(60)],
  ])("%j gives %j", (value, expected) => {
    expect(sanitizeFontName(value)).toBe(expected);
  });
});

describe("loadSettings", () => {
  it("takes well-typed keys, clamps numbers and applies the fonts", async () => {
    const { store, root } = storeWith({
      theme: "x",
      darkMode: false,
      sidebarMinified: true,
      lastFolder: "/books",
      restoreLastFolder: false,
      hasOpenedFolder: true,
      bodyFontFamily: 'Bad"Name;{}',
      bodyFontSize: 40,
      headingFontFamily: "Serif",
      headingFontScale: 0.5,
      codeFontFamily: "Mono",
      codeFontSize: "16",
      tocScale: 2,
      lastPlace: { folder: "/books", id: "a--b", offset: -12.4, extra: true },
      recentFolders: ["/books", 3, "/books", "/old"],
      zoom: 1.26,
      followFiles: false,
      unknown: 1,
    });
    await store.loadSettings();
    expect({ ...store.settings }).toEqual({
      theme: "x",
      darkMode: false,
      sidebarMinified: true,
      lastFolder: "/books",
      restoreLastFolder: false,
      hasOpenedFolder: true,
      bodyFontFamily: "BadName",
      bodyFontSize: 28,
      headingFontFamily: "Serif",
      headingFontScale: 0.8,
      codeFontFamily: "Mono",
      codeFontSize: 16,
      tocScale: 1.4,
      lastPlace: { folder: "/books", id: "a--b", offset: -12 },
      recentFolders: ["/books", "/old"],
      zoom: 1.3,
      followFiles: false,
    });
    expect(property(root, "--qm-body-size")).toBe("28px");
  });

  it("skips values of the wrong type and falls back for numbers that give none", async () => {
    const { store } = storeWith({
      darkMode: "false",
      theme: 3,
      lastFolder: null,
      bodyFontFamily: 5,
      bodyFontSize: "abc",
      codeFontSize: "",
    });
    await store.loadSettings();
    expect({ ...store.settings }).toEqual({ ...defaultSettings(), codeFontSize: 9 });
  });

  it.each([null, undefined, "text", [1, 2], 42])(
    "an answer of %j gives the defaults",
    async (v) => {
      const { store, root } = storeWith(v);
      await store.loadSettings();
      expect({ ...store.settings }).toEqual(defaultSettings());
      expect(property(root, "--qm-body-font")).toBe("var(--qm-font-sans)");
    },
  );

  it.each([
    ["a file from before the list starts it with the last folder", {}, ["/books"]],
    ["a kept list stays as it is", { recentFolders: ["/a"] }, ["/a"]],
    ["an emptied list stays empty", { recentFolders: [] }, []],
  ])("%s", async (_name, stored, expected) => {
    const { store } = storeWith({ lastFolder: "/books", hasOpenedFolder: true, ...stored });
    await store.loadSettings();
    expect(store.settings.recentFolders).toEqual(expected);
  });

  it("passes a failure of getSettings to its caller", async () => {
    const { store } = storeWith(null);
    const api = { getSettings: () => Promise.reject("boom") } as unknown as NativeApi;
    const failing = createUiStore(() => api);
    await expect(failing.loadSettings()).rejects.toBe("boom");
    expect(store.settings.darkMode).toBe(true);
  });
});

describe("applyFontSettings", () => {
  it("writes all seven properties, with names and shortest numbers", () => {
    const { store, root } = storeWith({});
    Object.assign(store.settings, {
      bodyFontFamily: "Noto Sans JP",
      bodyFontSize: 15,
      headingFontFamily: "Serif",
      headingFontScale: 0.85,
      codeFontFamily: "Fira Code",
      codeFontSize: 13.5,
      tocScale: 1,
    });
    store.applyFontSettings();
    expect(
      [
        "--qm-body-font",
        "--qm-body-size",
        "--qm-head-font",
        "--qm-head-scale",
        "--qm-code-font",
        "--qm-code-size",
        "--qm-toc-scale",
      ].map((name) => property(root, name)),
    ).toEqual([
      '"Noto Sans JP", var(--qm-font-sans)',
      "15px",
      '"Serif", var(--qm-font-sans)',
      "0.85",
      '"Fira Code", var(--qm-font-mono)',
      "13.5px",
      "1",
    ]);
  });

  it("without names falls back to the stacks, headings following the body font", () => {
    const { store, root } = storeWith({});
    store.applyFontSettings();
    expect(property(root, "--qm-body-font")).toBe("var(--qm-font-sans)");
    expect(property(root, "--qm-head-font")).toBe("var(--qm-body-font)");
    expect(property(root, "--qm-code-font")).toBe("var(--qm-font-mono)");
  });
});

describe("actions", () => {
  it("setFont clamps or sanitises and applies without saving", () => {
    const { store, root, saveSettings } = storeWith({});
    store.setFont("bodyFontSize", 100);
    store.setFont("headingFontScale", "1.25");
    store.setFont("codeFontFamily", "  Mono;  ");
    expect(store.settings.bodyFontSize).toBe(28);
    expect(store.settings.headingFontScale).toBe(1.25);
    expect(store.settings.codeFontFamily).toBe("Mono");
    expect(property(root, "--qm-body-size")).toBe("28px");
    expect(property(root, "--qm-code-font")).toBe('"Mono", var(--qm-font-mono)');
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("saveSettingsRemote sends all 17 keys in order with their current values", async () => {
    const { store, saveSettings } = storeWith({});
    store.settings.lastFolder = "/books";
    store.settings.hasOpenedFolder = true;
    store.settings.lastPlace = { folder: "/books", id: "a--b", offset: 4 };
    await store.saveSettingsRemote();
    const patch = saveSettings.mock.calls[0]?.[0] ?? {};
    // The web view's channel clones what it sends: no reactive proxies.
    expect(structuredClone(patch)).toEqual(patch);
    expect(Object.entries(patch)).toEqual([
      ["theme", ""],
      ["darkMode", true],
      ["sidebarMinified", false],
      ["lastFolder", "/books"],
      ["restoreLastFolder", true],
      ["hasOpenedFolder", true],
      ["bodyFontFamily", ""],
      ["bodyFontSize", 15],
      ["headingFontFamily", ""],
      ["headingFontScale", 1],
      ["codeFontFamily", ""],
      ["codeFontSize", 13],
      ["tocScale", 1],
      ["lastPlace", { folder: "/books", id: "a--b", offset: 4 }],
      ["recentFolders", []],
      ["zoom", 1],
      ["followFiles", true],
    ]);
  });

  it("saveSettingsRemote passes a failure to its caller", async () => {
    const { store } = storeWith(
      {},
      vi.fn<Save>(() => Promise.reject("設定を保存できません")),
    );
    await expect(store.saveSettingsRemote()).rejects.toBe("設定を保存できません");
  });

  it("resetFonts restores the defaults, applies them and saves once", () => {
    const { store, root, saveSettings } = storeWith({});
    store.setFont("bodyFontFamily", "X");
    store.setFont("tocScale", 1.2);
    store.resetFonts();
    expect(store.settings).toMatchObject(fontDefaults);
    expect(property(root, "--qm-body-font")).toBe("var(--qm-font-sans)");
    expect(property(root, "--qm-toc-scale")).toBe("1");
    expect(saveSettings).toHaveBeenCalledTimes(1);
    expect(Object.keys(saveSettings.mock.calls[0]?.[0] ?? {})).toHaveLength(17);
  });

  it("toggleSidebar flips the flag and saves; a failed save changes nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const saveSettings = vi.fn<Save>(() => Promise.reject("no disk"));
    const { store } = storeWith({}, saveSettings);
    store.toggleSidebar();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.settings.sidebarMinified).toBe(true);
    expect(saveSettings).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it("starts with the defaults, an empty book and the font dialog closed", () => {
    const { store } = storeWith({});
    expect(store.book).toEqual({
      folder: "",
      files: [],
      activeId: "",
      loading: false,
      error: "",
      warnings: [],
      progress: { done: 0, total: 0 },
      subfolders: [],
    });
    expect(store.modals.font).toBe(false);
    expect(store.settings.darkMode).toBe(true);
  });
});
