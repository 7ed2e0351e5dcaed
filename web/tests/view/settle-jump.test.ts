import { describe, expect, it } from "vitest";
import { MAX_CORRECTIONS, REST_FRAMES, settleJump } from "../../src/view/settle-jump";

/**
 * A container whose smooth scroll ends `drift` px short of the target each time (files laid out
 * on the way grew), and whose instant scroll lands on `landings` in turn.
 */
function book(landings: number[]) {
  const container = document.createElement("div");
  const target = document.createElement("h2");
  container.appendChild(target);
  document.body.appendChild(container);
  let scrollTop = 0;
  Object.defineProperty(container, "scrollTop", { get: () => scrollTop });
  const calls: string[] = [];
  target.scrollIntoView = (options?: boolean | ScrollIntoViewOptions) => {
    const smooth = typeof options === "object" && options.behavior === "smooth";
    calls.push(smooth ? "smooth" : "instant");
    scrollTop = smooth ? 900 : (landings.shift() ?? scrollTop);
  };
  const frames: Array<() => void> = [];
  const request = (callback: () => void) => frames.push(callback);
  const run = (count: number) => {
    for (let i = 0; i < count && frames.length > 0; i += 1) frames.shift()?.();
  };
  return { container, target, calls, request, run, frames };
}

describe("settleJump", () => {
  it("scrolls again once the smooth scroll rests, until the target stays put", () => {
    const b = book([1000, 1010, 1010]);
    settleJump(b.container, b.target, b.request);
    expect(b.calls).toEqual(["smooth"]);
    b.run(1); // the scroll moved: 0 -> 900
    b.run(REST_FRAMES - 1);
    expect(b.calls).toEqual(["smooth"]);
    b.run(1);
    expect(b.calls).toEqual(["smooth", "instant"]); // 900 -> 1000
    b.run(100);
    expect(b.calls).toEqual(["smooth", "instant", "instant", "instant"]); // 1010, then put
    expect(b.frames).toHaveLength(0);
  });

  it("gives up after a few corrections", () => {
    const b = book([1, 2, 3, 4, 5, 6]);
    settleJump(b.container, b.target, b.request);
    b.run(1000);
    expect(b.calls.filter((call) => call === "instant")).toHaveLength(MAX_CORRECTIONS);
  });

  it.each(["wheel", "pointerdown", "keydown", "touchstart"])(
    "stops correcting once the reader acts (%s)",
    (type) => {
      const b = book([1000]);
      settleJump(b.container, b.target, b.request);
      b.container.dispatchEvent(new Event(type));
      b.run(100);
      expect(b.calls).toEqual(["smooth"]);
    },
  );

  it("is ended by the function it returns", () => {
    const b = book([1000]);
    settleJump(b.container, b.target, b.request)();
    b.run(100);
    expect(b.calls).toEqual(["smooth"]);
  });
});
