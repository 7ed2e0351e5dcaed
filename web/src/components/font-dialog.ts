// What the font dialog shows: its groups, fields and sliders, and how slider values read.
import { fontRanges, type FontNameKey, type NumericFontKey } from "../store";

export interface NameField {
  key: FontNameKey;
  label: string;
  placeholder: string;
}

export interface Slider {
  key: NumericFontKey;
  caption: string;
  step: string;
  min: number;
  max: number;
  unit: "px" | "%";
  note?: string;
}

export interface FontGroup {
  title: string;
  name?: NameField;
  slider: Slider;
}

// Bounds come from the store's ranges, so the sliders can never offer a value the store refuses.
const slider = (
  key: NumericFontKey,
  caption: string,
  step: string,
  unit: Slider["unit"],
  note?: string,
): Slider => ({ key, caption, step, unit, note, ...fontRanges[key] });

export const fontGroups: readonly FontGroup[] = [
  {
    title: "本文",
    name: {
      key: "bodyFontFamily",
      label: "フォント名",
      placeholder: "例: 游ゴシック / Hiragino Sans / Meiryo",
    },
    slider: slider("bodyFontSize", "文字サイズ", "1", "px"),
  },
  {
    title: "見出し",
    name: { key: "headingFontFamily", label: "フォント名", placeholder: "空欄 = 本文と同じ" },
    slider: slider(
      "headingFontScale",
      "大きさ",
      "0.05",
      "%",
      "本文サイズに対する倍率です。本文を大きくしても比率が保たれます。",
    ),
  },
  {
    title: "コードブロック",
    name: {
      key: "codeFontFamily",
      label: "フォント名（等幅）",
      placeholder: "例: Consolas / SF Mono / BIZ UDGothic",
    },
    slider: slider("codeFontSize", "文字サイズ", "1", "px"),
  },
  {
    title: "サイドバー（目次）",
    slider: slider("tocScale", "大きさ", "0.05", "%"),
  },
];

/** A slider's value as shown beside its caption: sizes in px, scales as a whole percentage. */
export function formatSliderValue(value: number, unit: Slider["unit"]): string {
  return unit === "px" ? `${value}px` : `${Math.round(value * 100)}%`;
}
