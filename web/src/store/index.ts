export {
  uiStore,
  createUiStore,
  defaultSettings,
  emptyBook,
  settingsKeys,
  startSave,
} from "./ui-store";
export type { UiStore, Settings, Book } from "./ui-store";
export {
  clampNumber,
  sanitizeFontName,
  fontDefaults,
  fontRanges,
  fontKeys,
  isNumericFontKey,
} from "./font-rules";
export type { FontSettings, FontKey, NumericFontKey, FontNameKey, NumberRange } from "./font-rules";
