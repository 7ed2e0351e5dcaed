import { describe, expect, it, vi } from "vitest";
import { BookMover, HOLD_MAX_MS, HOLD_QUIET_MS, SMOOTH_MS } from "../../src/view/book-mover";

/**
 * A scrolling container of `height` px (view 1000 px) holding a target at `targetAt` px from the
 * content's top; the test moves the target (files above it going in) and the clock.
 */
function book(targetAt: number, height = 100_000) {
  const container = document.createElement("div");
  const target = document.createElement("h2");
  container.appendChild(target);
  document.body.appendChild(container);
  const state = { scrollTop: 0, targetAt, height, clock: 0 };
  const clamp = (value: number) => Math.max(0, Math.min(value, state.height - 1000));
  Object.defineProperties(container, {
    scrollTop: { get: () => state.scrollTop, set: (v: number) => (state.scrollTop = clamp(v)) },
    scrollHeight: { get: () => state.height },
    clientHeight: { get: () => 1000 },
  });
  container.getBoundingClientRect = () => new DOMRect(0, 0, 800, 1000);
  target.getBoundingClientRect = () => new DOMRect(0, state.targetAt - state.scrollTop, 800, 30);
  const frames: Array<() => void> = [];
  const mover = new BookMover(
    container,
    (callback) => frames.push(callback),
    () => state.clock,
  );
  /** Runs frames 16 ms apart, calling `each` before each frame. */
  const run = (count: number, each?: (frame: number) => void) => {
    for (let i = 0; i < count && frames.length > 0; i += 1) {
      state.clock += 16;
      each?.(i);
      frames.shift()?.();
    }
  };
  const offset = () => state.targetAt - state.scrollTop;
  return { container, target, state, mover, frames, run, offset };
}

describe("BookMover", () => {
  it.each([
    ["instant", false],
    ["smooth", true],
  ])(
    "lands the target exactly at its margin although files above it grow on the way (%s)",
    (_name, smooth) => {
      const b = book(50_000);
      b.mover.moveTo(b.target, { smooth, margin: 70 });
      // Files passed on the way go in and are taller than their estimate.
      b.run(10, (frame) => (b.state.targetAt += frame < 6 ? 900 : 0));
      b.run(Math.ceil(SMOOTH_MS / 16) + 5);
      expect(b.offset()).toBe(70);
    },
  );

  it("holds the target while files above it go in after landing, then lets go", () => {
    const b = book(20_000);
    b.mover.moveTo(b.target, { margin: 0 });
    b.run(1);
    expect(b.offset()).toBe(0);
    b.run(5, () => (b.state.targetAt += 333));
    expect(b.offset()).toBe(0);
    b.run(Math.ceil(HOLD_QUIET_MS / 16) + 2);
    expect(b.mover.moving).toBe(false);
    expect(b.frames).toHaveLength(0);
  });

  it("lets go after a while even when the page never settles", () => {
    const b = book(20_000);
    b.mover.moveTo(b.target, { margin: 0 });
    b.run(Math.ceil(HOLD_MAX_MS / 16) + 2, () => (b.state.targetAt += 1));
    expect(b.mover.moving).toBe(false);
  });

  it("goes to the real end once it is known, and to the start", () => {
    const b = book(0, 10_000);
    b.mover.moveTo("end");
    b.run(1);
    expect(b.state.scrollTop).toBe(9_000);
    // The last file goes in and the book grows.
    b.run(3, () => (b.state.height = 14_000));
    expect(b.state.scrollTop).toBe(13_000);
    b.mover.moveTo("start", { smooth: true });
    b.run(Math.ceil(SMOOTH_MS / 16) + 2);
    expect(b.state.scrollTop).toBe(0);
  });

  it("comes near a far target in its first frame when moving smoothly", () => {
    const b = book(80_000);
    b.mover.moveTo(b.target, { smooth: true, margin: 0 });
    b.run(1);
    expect(b.offset()).toBe(1000);
  });

  it("measures nothing before the first frame (the target's file has just gone in)", () => {
    const b = book(20_000);
    const measure = vi.spyOn(b.target, "getBoundingClientRect");
    b.mover.moveTo(b.target, { margin: 0 });
    expect(measure).not.toHaveBeenCalled();
    expect(b.state.scrollTop).toBe(0);
    b.run(1);
    expect(b.offset()).toBe(0);
  });

  it("stops at the book's edge when the target cannot reach the top", () => {
    const b = book(9_500, 10_000);
    b.mover.moveTo(b.target, { margin: 0 });
    b.run(Math.ceil(HOLD_QUIET_MS / 16) + 2);
    expect(b.state.scrollTop).toBe(9_000);
    expect(b.mover.moving).toBe(false);
  });

  it.each(["wheel", "pointerdown", "keydown", "touchstart"])(
    "stops as soon as the reader acts (%s)",
    (type) => {
      const b = book(20_000);
      b.mover.moveTo(b.target, { smooth: true, margin: 0 });
      b.run(2);
      const at = b.state.scrollTop;
      b.container.dispatchEvent(new Event(type));
      b.run(50);
      expect(b.state.scrollTop).toBe(at);
      expect(b.mover.moving).toBe(false);
    },
  );

  it("is not ended by the input that asked for it", () => {
    const b = book(20_000);
    b.container.dispatchEvent(new Event("keydown"));
    b.mover.moveTo(b.target, { smooth: true, margin: 0 });
    b.run(Math.ceil(SMOOTH_MS / 16) + 2);
    expect(b.offset()).toBe(0);
  });

  it("ends the last move when a new one starts, and ends on a target taken out", () => {
    const b = book(20_000);
    const other = document.createElement("h3");
    b.container.appendChild(other);
    other.getBoundingClientRect = () => new DOMRect(0, 5_000 - b.state.scrollTop, 800, 30);
    b.mover.moveTo(b.target, { smooth: true, margin: 0 });
    b.mover.moveTo(other, { margin: 0 });
    b.run(Math.ceil(SMOOTH_MS / 16) + 2);
    expect(b.state.scrollTop).toBe(5_000);
    other.remove();
    b.run(2);
    expect(b.mover.moving).toBe(false);
  });
});
