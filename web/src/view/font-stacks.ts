// The stylesheet's two default font stacks name the fonts of every platform, and the engine looks
// each name up again for every new font size and weight it lays text out in. A name the system does
// not have is no cheaper: on Linux each lookup of one costs as much as a found one, for every
// missing name of the two stacks, again for every size of every heading and again for every size
// the font dialog tries. The page finds the missing names once and restates the two stacks without
// them. The text looks exactly the same, as the engine skips a missing name anyway.

import { yieldTask } from "../util/yield-task";

/** The stacks the page restates, as custom properties of the root element. */
const FONT_STACK_PROPERTIES = ["--qm-font-sans", "--qm-font-mono"] as const;

/** The width of `text` set in the CSS font shorthand `font`, in pixels. */
export type MeasureText = (font: string, text: string) => number;

// Latin, figures and Japanese: a family that covers only part of it still changes the width.
const SAMPLE = "mmmmmmmmmmlli WwQ@ 0123 日本語のかなとカナ";
// Two generics that no real font matches both of: a family that changes neither is missing.
const FALLBACKS = ["monospace", "serif"] as const;

/** The families of a CSS font-family list as written, quoted names with their quotes. */
export function splitFamilies(list: string): string[] {
  const families: string[] = [];
  let current = "";
  let quote = "";
  for (const char of list) {
    if (quote !== "") {
      current += char;
      if (char === quote) quote = "";
    } else if (char === '"' || char === "'") {
      current += char;
      quote = char;
    } else if (char === ",") {
      families.push(current.trim());
      current = "";
    } else {
      current += char;
    }
  }
  families.push(current.trim());
  return families.filter((family) => family !== "");
}

/** The list without the families `has` rejects; the last one, the generic fallback, always stays. */
export function keepFamilies(list: string, has: (family: string) => boolean): string {
  const families = splitFamilies(list);
  const last = families.pop();
  if (last === undefined) return list.trim();
  return [...families.filter(has), last].join(", ");
}

/**
 * A test of whether the engine finds a family: text set in it, before a generic fallback, measures
 * differently from the fallback alone. Says yes to every family where it cannot tell (the two
 * fallbacks measure the same, or a measurement fails).
 */
export function familyTest(measure: MeasureText): (family: string) => boolean {
  const widths = (family: string) =>
    FALLBACKS.map((fallback) =>
      measure(`16px ${family === "" ? "" : `${family}, `}${fallback}`, SAMPLE),
    );
  let bare: number[];
  try {
    bare = widths("");
  } catch {
    return () => true;
  }
  if (!bare.every(Number.isFinite) || bare[0] === bare[1]) return () => true;
  return (family) => {
    try {
      return widths(family).some((width, i) => width !== bare[i]);
    } catch {
      return true;
    }
  };
}

/**
 * Restates the two default stacks on the root element without the families `measure` shows the
 * engine does not have, one family per task. Leaves them as they are without a measure.
 */
export async function fitFontStacks(
  doc: Document = document,
  measure: MeasureText | null = canvasMeasure(),
): Promise<void> {
  if (measure === null) return;
  const has = familyTest(measure);
  const known = new Map<string, boolean>();
  const root = doc.documentElement;
  for (const property of FONT_STACK_PROPERTIES) {
    const stack = doc.defaultView?.getComputedStyle(root).getPropertyValue(property).trim() ?? "";
    if (stack === "") continue;
    const families = splitFamilies(stack);
    for (const family of families.slice(0, -1)) {
      if (known.has(family)) continue;
      await yieldTask();
      known.set(family, has(family));
    }
    root.style.setProperty(
      property,
      keepFamilies(stack, (family) => known.get(family) ?? true),
    );
  }
}

let fitting: Promise<void> | null = null;

/** Fits the page's stacks once (see `fitFontStacks`); settles when they are fitted. */
export function fontStacksFitted(): Promise<void> {
  fitting ??= fitFontStacks().catch((failure: unknown) => {
    console.warn("fitting the font stacks failed", failure);
  });
  return fitting;
}

/** Measures with an offscreen canvas, where the engine has one. */
function canvasMeasure(): MeasureText | null {
  if (typeof OffscreenCanvas === "undefined") return null;
  const context = new OffscreenCanvas(1, 1).getContext("2d");
  if (context === null) return null;
  return (font, text) => {
    context.font = font;
    return context.measureText(text).width;
  };
}
