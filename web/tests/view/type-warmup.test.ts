import { describe, expect, it, vi } from "vitest";
import { warmTypography } from "../../src/view/type-warmup";

describe("warmTypography", () => {
  it("lays the sample out once and leaves the document as it was", () => {
    const before = document.body.innerHTML;
    const layout = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get");
    warmTypography();
    warmTypography();
    expect(layout).toHaveBeenCalledTimes(1);
    expect(document.body.innerHTML).toBe(before);
  });
});
