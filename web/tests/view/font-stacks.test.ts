import { afterEach, describe, expect, it } from "vitest";
import {
  familyTest,
  fitFontStacks,
  keepFamilies,
  splitFamilies,
  type MeasureText,
} from "../../src/view/font-stacks";

describe("splitFamilies", () => {
  it.each([
    [
      '"Söhne", "Inter", -apple-system, sans-serif',
      ['"Söhne"', '"Inter"', "-apple-system", "sans-serif"],
    ],
    ["  Meiryo ,Helvetica,monospace  ", ["Meiryo", "Helvetica", "monospace"]],
    [`"A, B", 'C, "D"', E`, ['"A, B"', `'C, "D"'`, "E"]],
    ["serif", ["serif"]],
    ["", []],
  ])("%s", (list, families) => {
    expect(splitFamilies(list)).toEqual(families);
  });
});

describe("keepFamilies", () => {
  const has = (family: string) => family.includes("Here");
  it.each([
    ['"Gone", "Here One", Gone2, "Here, Two", sans-serif', '"Here One", "Here, Two", sans-serif'],
    // The generic fallback stays whatever the test says.
    ['"Gone", monospace', "monospace"],
    ["serif", "serif"],
    ["", ""],
  ])("%s", (list, kept) => {
    expect(keepFamilies(list, has)).toBe(kept);
  });
});

// Widths as an engine gives them: the first family of the list it has decides, each generic has
// a width of its own.
const WIDTHS: Record<string, number> = { monospace: 90, serif: 80, Present: 70, Mono: 90 };
const engine =
  (widths: Record<string, number> = WIDTHS): MeasureText =>
  (font) => {
    const families = splitFamilies(font.replace(/^16px /, ""));
    const found = families.find((family) => family in widths);
    return widths[found ?? "serif"] ?? 0;
  };

describe("familyTest", () => {
  it.each([
    ["Present", true],
    ["Missing", false],
    // As wide as the monospace fallback, told apart by the serif one.
    ["Mono", true],
  ])("%s: %s", (family, has) => {
    expect(familyTest(engine())(family)).toBe(has);
  });

  it("keeps every family where it cannot tell", () => {
    expect(familyTest(engine({ monospace: 80, serif: 80 }))("Missing")).toBe(true);
    const failing: MeasureText = (font) => {
      if (font.includes("Missing")) throw new Error("no font");
      return engine()(font, "");
    };
    expect(familyTest(failing)("Missing")).toBe(true);
    expect(familyTest(() => Number.NaN)("Missing")).toBe(true);
  });
});

describe("fitFontStacks", () => {
  const root = document.documentElement;
  afterEach(() => root.removeAttribute("style"));

  it("restates both stacks on the root without the missing families, each measured once", async () => {
    root.style.setProperty("--qm-font-sans", '"Missing", Present, "Shared", sans-serif');
    root.style.setProperty("--qm-font-mono", 'ui-monospace, "Shared", Mono, monospace');
    const measured: string[] = [];
    const measure: MeasureText = (font, text) => {
      measured.push(font);
      return engine()(font, text);
    };
    await fitFontStacks(document, measure);
    expect(root.style.getPropertyValue("--qm-font-sans")).toBe("Present, sans-serif");
    expect(root.style.getPropertyValue("--qm-font-mono")).toBe("Mono, monospace");
    expect(measured.filter((font) => font.includes("Shared"))).toHaveLength(2);
  });

  it("leaves the stacks alone without a way to measure", async () => {
    root.style.setProperty("--qm-font-sans", '"Missing", sans-serif');
    await fitFontStacks(document, null);
    expect(root.style.getPropertyValue("--qm-font-sans")).toBe('"Missing", sans-serif');
  });
});
