import { describe, expect, it, vi } from "vitest";
import { nodeText } from "../../src/find/dom-text";
import { typesetMath } from "../../src/diagrams/math";
import { mathHtml } from "../../src/markdown/markdown-math";

describe("typesetMath", () => {
  it("typesets inline and displayed formulas once, and shows a bad one as its source", async () => {
    const root = document.createElement("div");
    root.innerHTML =
      mathHtml("E=mc^2", false, true) +
      mathHtml("\\frac{a}{b}", true) +
      mathHtml("\\frac{a", false, true);
    await typesetMath(root);
    const [inline, display, bad] = [...root.querySelectorAll<HTMLElement>("[data-qm-math]")];
    expect(inline?.querySelector(".katex")).not.toBeNull();
    expect(inline?.querySelector(".katex-display")).toBeNull();
    expect(display?.querySelector(".katex-display .mfrac")).not.toBeNull();
    expect(bad?.querySelector(".katex-error")?.textContent).toBe("\\frac{a");
    expect(bad?.querySelector<HTMLElement>(".katex-error")?.style.color).toBe("var(--qm-err)");
    expect(root.querySelectorAll("[data-qm-math-done]")).toHaveLength(3);

    const typeset = root.innerHTML;
    await typesetMath(root);
    expect(root.innerHTML).toBe(typeset);
  });

  it("lets the window draw a frame between formulas that together take long", async () => {
    const root = document.createElement("div");
    root.innerHTML = ["a", "b", "c"].map((x) => mathHtml(x, false, true)).join("");
    let clock = 0;
    const now = vi.spyOn(performance, "now").mockImplementation(() => (clock += 40));
    const frames = vi.spyOn(window, "requestAnimationFrame");
    try {
      await typesetMath(root);
    } finally {
      now.mockRestore();
    }
    expect(frames).toHaveBeenCalled();
    frames.mockRestore();
    expect(root.querySelectorAll("[data-qm-math-done]")).toHaveLength(3);
  });

  it("loads nothing where there is no formula", async () => {
    await expect(typesetMath(null)).resolves.toBeUndefined();
    await expect(typesetMath(document.createElement("div"))).resolves.toBeUndefined();
  });
});

describe("a typeset formula in the page's text", () => {
  it("reads as its source, as in the file's HTML", async () => {
    const root = document.createElement("p");
    root.innerHTML = `a ${mathHtml("x^2", false, true)} b`;
    const before = nodeText(root).text;
    await typesetMath(root);
    expect(nodeText(root).text).toBe(before);
    expect(before).toBe("a x^2 b");
  });
});
