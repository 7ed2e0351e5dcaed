// Value rules for the font settings, shared by the store and the font dialog.

export interface NumberRange {
  min: number;
  max: number;
}

export interface FontSettings {
  bodyFontFamily: string;
  bodyFontSize: number;
  headingFontFamily: string;
  headingFontScale: number;
  codeFontFamily: string;
  codeFontSize: number;
  tocScale: number;
}

export type FontKey = keyof FontSettings;
export type NumericFontKey = "bodyFontSize" | "headingFontScale" | "codeFontSize" | "tocScale";
export type FontNameKey = Exclude<FontKey, NumericFontKey>;

export const fontDefaults: Readonly<FontSettings> = Object.freeze({
  bodyFontFamily: "",
  bodyFontSize: 15,
  headingFontFamily: "",
  headingFontScale: 1,
  codeFontFamily: "",
  codeFontSize: 13,
  tocScale: 1,
});

/** Bounds of the numeric font settings; the font dialog's sliders take theirs from here. */
export const fontRanges: Readonly<Record<NumericFontKey, Readonly<NumberRange>>> = Object.freeze({
  bodyFontSize: Object.freeze({ min: 10, max: 28 }),
  headingFontScale: Object.freeze({ min: 0.8, max: 1.6 }),
  codeFontSize: Object.freeze({ min: 9, max: 24 }),
  tocScale: Object.freeze({ min: 0.8, max: 1.4 }),
});

export const fontKeys = Object.keys(fontDefaults) as FontKey[];

export function isNumericFontKey(key: string): key is NumericFontKey {
  return Object.hasOwn(fontRanges, key);
}

const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?$/i;

function toNumber(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (value === null) return 0;
  if (typeof value === "string") {
    const text = value.trim();
    if (text === "") return 0;
    return DECIMAL.test(text) ? Number(text) : Number.NaN;
  }
  return Number.NaN;
}

/** The value as a number clamped into `range`, or `fallback` when it gives no finite number. */
export function clampNumber(value: unknown, range: NumberRange, fallback: number): number {
  const number = toNumber(value);
  if (!Number.isFinite(number)) return fallback;
  return Math.min(range.max, Math.max(range.min, number));
}

const NAME_BREAKERS = /["'\\;{}]/g;
const MAX_FONT_NAME_LENGTH = 60;

/** A font name that can stand between double quotes in a CSS value without ending it. */
export function sanitizeFontName(value: unknown): string {
  const text = value === undefined || value === null ? "" : String(value);
  return text.replace(NAME_BREAKERS, "").trim().slice(0, MAX_FONT_NAME_LENGTH);
}

/** The seven CSS custom properties the stylesheet reads, as written for these settings. */
export function fontProperties(fonts: FontSettings): [string, string][] {
  const named = (name: string, stack: string) => (name ? `"${name}", ${stack}` : stack);
  // String(number) is already the shortest text that reads back as the same number.
  return [
    ["--qm-body-font", named(fonts.bodyFontFamily, "var(--qm-font-sans)")],
    ["--qm-body-size", `${String(fonts.bodyFontSize)}px`],
    [
      "--qm-head-font",
      fonts.headingFontFamily
        ? named(fonts.headingFontFamily, "var(--qm-font-sans)")
        : "var(--qm-body-font)",
    ],
    ["--qm-head-scale", String(fonts.headingFontScale)],
    ["--qm-code-font", named(fonts.codeFontFamily, "var(--qm-font-mono)")],
    ["--qm-code-size", `${String(fonts.codeFontSize)}px`],
    ["--qm-toc-scale", String(fonts.tocScale)],
  ];
}
