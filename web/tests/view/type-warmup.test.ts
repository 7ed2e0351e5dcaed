import { describe, expect, it, vi } from "vitest";
import { warmTypography, warmTypographyFor } from "../../src/view/type-warmup";

describe("warmTypography", () => {
  it("lays samples out one per task until the page is busy, and goes on from there later", async () => {
    const before = document.body.innerHTML;
    const layout = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get");
    const warming = warmTypography(() => layout.mock.calls.length === 3);
    // A second call while the first runs adds nothing, and nothing is laid out in this task.
    await warmTypography();
    expect(layout).not.toHaveBeenCalled();
    await warming;
    expect(layout).toHaveBeenCalledTimes(3);
    await warmTypography();
    const all = layout.mock.calls.length;
    expect(all).toBeGreaterThan(5);
    await warmTypography();
    expect(layout).toHaveBeenCalledTimes(all);
    expect(document.body.innerHTML).toBe(before);
  });
});

describe("warmTypographyFor", () => {
  it("lays out the start of a file's HTML in the book's styles, a piece per task", async () => {
    const before = document.body.innerHTML;
    const laidOut: string[] = [];
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (
      this: HTMLElement,
    ) {
      laidOut.push(this.querySelector(".qm-book-inner > .qm-file")?.innerHTML ?? "");
      return 0;
    });
    const paragraph = (i: number) => `<p>${String(i).repeat(1_000)}</p>`;
    const html = Array.from({ length: 40 }, (_, i) => paragraph(i % 10)).join("");
    const warming = warmTypographyFor(html);
    expect(laidOut).toEqual([]);
    await warming;
    // Pieces of whole paragraphs, in order, until about a view's worth of text.
    expect(laidOut.join("")).toBe(html.slice(0, laidOut.join("").length));
    expect(laidOut.length).toBeGreaterThan(2);
    expect(laidOut.join("").length).toBeGreaterThanOrEqual(8_000);
    expect(laidOut.join("").length).toBeLessThan(12_000);
    expect(document.body.innerHTML).toBe(before);
  });
});
