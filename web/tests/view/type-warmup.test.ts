import { describe, expect, it, vi } from "vitest";
import { warmTypography } from "../../src/view/type-warmup";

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
