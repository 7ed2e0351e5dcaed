// The page's single reactive store: the user's settings as the page holds them, the book on
// screen and the font dialog's open state.
import { reactive, toRaw } from "vue";
import type { NativeApi } from "../api/types";
import type { RenderedFile } from "../render/types";
import { storedRecent } from "../app/recent-folders";
import { storedZoom } from "../app/zoom";
import { storedPlace, type FolderPlace } from "../view/reading-place";
import {
  clampNumber,
  fontDefaults,
  fontKeys,
  fontProperties,
  fontRanges,
  isNumericFontKey,
  sanitizeFontName,
  type FontKey,
  type FontSettings,
} from "./font-rules";

export interface Settings extends FontSettings {
  theme: string;
  darkMode: boolean;
  sidebarMinified: boolean;
  lastFolder: string;
  restoreLastFolder: boolean;
  hasOpenedFolder: boolean;
  /** Where the reader was in the last folder's book, for the next start. */
  lastPlace: FolderPlace | null;
  /** The folders opened last, newest first. */
  recentFolders: string[];
  /** The page's zoom, 1 being the actual size. */
  zoom: number;
  /** Whether edits to the shown folder's files show at once. */
  followFiles: boolean;
}

/** The keys of every save, in the order they are sent. */
export const settingsKeys = [
  "theme",
  "darkMode",
  "sidebarMinified",
  "lastFolder",
  "restoreLastFolder",
  "hasOpenedFolder",
  "bodyFontFamily",
  "bodyFontSize",
  "headingFontFamily",
  "headingFontScale",
  "codeFontFamily",
  "codeFontSize",
  "tocScale",
  "lastPlace",
  "recentFolders",
  "zoom",
  "followFiles",
] as const satisfies readonly (keyof Settings)[];

export interface Book {
  folder: string;
  files: RenderedFile[];
  activeId: string;
  loading: boolean;
  error: string;
  warnings: string[];
  progress: { done: number; total: number };
  /** When the folder holds no Markdown file: its sub-folders that do. */
  subfolders: string[];
}

export interface UiStore {
  settings: Settings;
  book: Book;
  modals: { font: boolean };
  /** The name the shell kept an unreadable settings file under at start; null when none. */
  keptSettingsFile: string | null;
  loadSettings(): Promise<void>;
  saveSettingsRemote(): Promise<void>;
  applyFontSettings(): void;
  setFont(key: FontKey, value: unknown): void;
  resetFonts(): void;
  toggleSidebar(): void;
}

export function defaultSettings(): Settings {
  return {
    theme: "",
    darkMode: true,
    sidebarMinified: false,
    lastFolder: "",
    restoreLastFolder: true,
    hasOpenedFolder: false,
    lastPlace: null,
    recentFolders: [],
    zoom: 1,
    followFiles: true,
    ...fontDefaults,
  };
}

/** The book before any folder is shown. */
export function emptyBook(): Book {
  return {
    folder: "",
    files: [],
    activeId: "",
    loading: false,
    error: "",
    warnings: [],
    progress: { done: 0, total: 0 },
    subfolders: [],
  };
}

const textKeys = ["theme", "lastFolder"] as const;
const booleanKeys = [
  "darkMode",
  "sidebarMinified",
  "restoreLastFolder",
  "hasOpenedFolder",
  "followFiles",
] as const;

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

/**
 * Starts saving every setting without waiting for it; a failure leaves the page's copy as it is
 * (the next save writes it all again) and is reported on the console, naming `what` was saved.
 */
export function startSave(store: Pick<UiStore, "saveSettingsRemote">, what = "the settings"): void {
  store.saveSettingsRemote().catch((failure: unknown) => {
    console.warn(`saving ${what} failed`, failure);
  });
}

/**
 * Makes a store. The page has one (`uiStore`); tests make their own with a stand-in API and
 * root element.
 */
export function createUiStore(
  api: () => NativeApi = () => window.api,
  root: () => HTMLElement = () => document.documentElement,
): UiStore {
  const store = reactive({
    settings: defaultSettings(),
    book: emptyBook(),
    modals: { font: false },
    keptSettingsFile: null as string | null,
  });
  const settings = store.settings;

  function applyFontSettings(): void {
    const style = root().style;
    for (const [property, value] of fontProperties(settings)) style.setProperty(property, value);
  }

  async function loadSettings(): Promise<void> {
    const stored = asRecord(await api().getSettings());
    for (const key of textKeys) {
      const value = stored[key];
      if (typeof value === "string") settings[key] = value;
    }
    for (const key of booleanKeys) {
      const value = stored[key];
      if (typeof value === "boolean") settings[key] = value;
    }
    for (const key of fontKeys) {
      const value = stored[key];
      if (isNumericFontKey(key)) {
        settings[key] = clampNumber(value, fontRanges[key], fontDefaults[key]);
      } else if (typeof value === "string") {
        settings[key] = sanitizeFontName(value);
      }
    }
    settings.lastPlace = storedPlace(stored.lastPlace);
    if (typeof stored.settingsKeptAs === "string") store.keptSettingsFile = stored.settingsKeptAs;
    // A settings file from before the list existed starts it with the last folder.
    settings.recentFolders =
      stored.recentFolders === undefined && settings.hasOpenedFolder && settings.lastFolder
        ? [settings.lastFolder]
        : storedRecent(stored.recentFolders);
    settings.zoom = storedZoom(stored.zoom);
    applyFontSettings();
  }

  async function saveSettingsRemote(): Promise<void> {
    const patch: Record<string, unknown> = {};
    // The web view's message channel clones what it sends, and a reactive object (the place)
    // cannot be cloned: the raw value goes instead.
    for (const key of settingsKeys) patch[key] = toRaw(settings[key]);
    await api().saveSettings(patch);
  }

  function setFont(key: FontKey, value: unknown): void {
    if (isNumericFontKey(key)) {
      settings[key] = clampNumber(value, fontRanges[key], fontDefaults[key]);
    } else if (fontKeys.includes(key)) {
      settings[key] = sanitizeFontName(value);
    }
    applyFontSettings();
  }

  function resetFonts(): void {
    Object.assign(settings, fontDefaults);
    applyFontSettings();
    startSave({ saveSettingsRemote });
  }

  function toggleSidebar(): void {
    settings.sidebarMinified = !settings.sidebarMinified;
    startSave({ saveSettingsRemote });
  }

  return Object.assign(store, {
    loadSettings,
    saveSettingsRemote,
    applyFontSettings,
    setFont,
    resetFonts,
    toggleSidebar,
  });
}

/** The page's one store, shared by every component. */
export const uiStore: UiStore = createUiStore();
