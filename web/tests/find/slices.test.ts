import { describe, expect, it } from "vitest";
import { inSlices } from "../../src/find/slices";

describe("inSlices", () => {
  it("gives the thread back between slices and stops once the work is no longer wanted", async () => {
    let steps = 0;
    let yielded = 0;
    const done = await inSlices(
      () => {
        steps += 1;
        return false;
      },
      () => (yielded += 1) < 3,
      0,
    );
    expect([done, steps, yielded]).toEqual([false, 3, 3]);
  });

  it("ends with true in the slice where the work is done", async () => {
    let steps = 0;
    expect(
      await inSlices(
        () => (steps += 1) === 5,
        () => true,
        0,
      ),
    ).toBe(true);
    expect(steps).toBe(5);
  });
});
