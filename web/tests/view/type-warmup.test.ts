import { describe, expect, it, vi } from "vitest";
import { warmTypography } from "../../src/view/type-warmup";

describe("warmTypography", () => {
  it("lays each sample out once, one per task, and leaves the document as it was", async () => {
    const before = document.body.innerHTML;
    const layout = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get");
    const warming = warmTypography();
    await warmTypography();
    // Nothing is laid out in the task that asked for it.
    expect(layout).not.toHaveBeenCalled();
    await warming;
    const count = layout.mock.calls.length;
    expect(count).toBeGreaterThan(5);
    await warmTypography();
    expect(layout).toHaveBeenCalledTimes(count);
    expect(document.body.innerHTML).toBe(before);
  });
});
