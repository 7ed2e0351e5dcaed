import { describe, expect, it } from "vitest";
import { runInSlices } from "../../src/view/fill-slices";

/**
 * Runs `steps` steps costing `costs[k]` ms each (the last cost repeats) in slices of `budget` ms;
 * returns the steps of each slice, as the slices were reported.
 */
async function slices(steps: number, costs: number[], budget: number): Promise<number[]> {
  let clock = 0;
  let done = 0;
  let inSlice = 0;
  const seen: number[] = [];
  await runInSlices(
    () => {
      clock += costs[Math.min(done, costs.length - 1)] as number;
      done += 1;
      inSlice += 1;
      return done < steps;
    },
    {
      budgetMs: budget,
      now: () => clock,
      nextFrame: async () => {
        clock += 16;
      },
      sliced: () => {
        seen.push(inSlice);
        inSlice = 0;
      },
    },
  );
  return seen;
}

describe("runInSlices", () => {
  it.each([
    ["cheap steps fill a slice up to its budget", 10, [10], 35, [4, 4, 2]],
    ["the step that passes the budget ends its slice", 3, [20, 5, 5], 20, [1, 2]],
    ["a step dearer than the budget still goes, one a slice", 3, [500], 100, [1, 1, 1]],
    ["work that fits one slice takes no frame", 5, [1], 100, [5]],
  ])("%s", async (_case, steps, costs, budget, expected) => {
    expect(await slices(steps, costs, budget)).toEqual(expected);
  });

  it("waits for a frame between slices, never after the last", async () => {
    const events: string[] = [];
    let clock = 0;
    await runInSlices(
      () => {
        clock += 60;
        events.push("step");
        return events.filter((event) => event === "step").length < 3;
      },
      {
        budgetMs: 50,
        now: () => clock,
        nextFrame: async () => void events.push("frame"),
        sliced: () => events.push("sliced"),
      },
    );
    expect(events).toEqual([
      "step",
      "sliced",
      "frame",
      "step",
      "sliced",
      "frame",
      "step",
      "sliced",
    ]);
  });
});
