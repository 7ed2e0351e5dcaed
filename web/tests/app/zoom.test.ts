import { describe, expect, it, vi } from "vitest";
import {
  createZoom,
  stepZoom,
  storedZoom,
  wheelZoomDirection,
  zoomOnCtrlWheel,
} from "../../src/app/zoom";

describe("zoom levels", () => {
  it.each([
    [1, 1, 1.1],
    [1, -1, 0.9],
    [0.5, -1, 0.5],
    [3, 1, 3],
    [2.9, 1, 3],
    // Many steps never drift off the grid of tenths.
    [0.7000000000000001, 1, 0.8],
    [1.26, 1, 1.4],
  ] as const)("from %s one step %s gives %s", (level, direction, expected) => {
    expect(stepZoom(level, direction)).toBe(expected);
  });

  it("walks from the smallest to the largest in 26 steps", () => {
    let level = 0.5;
    const seen = [level];
    while (level < 3) seen.push((level = stepZoom(level, 1)));
    expect(seen).toHaveLength(26);
    expect(seen.at(-1)).toBe(3);
  });

  it.each([
    [1.5, 1.5],
    [0.1, 0.5],
    [9, 3],
    [1.26, 1.3],
    ["2", 1],
    [Number.NaN, 1],
    [null, 1],
  ])("keeps a stored %s as %s", (value, expected) => {
    expect(storedZoom(value)).toBe(expected);
  });

  it.each([
    [{ ctrlKey: true, deltaY: -100 }, 1],
    [{ ctrlKey: true, deltaY: 3 }, -1],
    [{ ctrlKey: false, deltaY: -100 }, null],
    [{ ctrlKey: true, deltaY: 0 }, null],
  ])("reads the wheel %j as %s", (event, direction) => {
    expect(wheelZoomDirection(event)).toBe(direction);
  });
});

describe("createZoom", () => {
  function zoomAt(level: number) {
    const settings = { zoom: level };
    const apply = vi.fn();
    const save = vi.fn();
    return { settings, apply, save, zoom: createZoom({ settings, apply, save }) };
  }

  it("applies and saves each change, and nothing at a limit", () => {
    const { settings, apply, save, zoom } = zoomAt(2.9);
    zoom.zoomIn();
    zoom.zoomIn();
    expect(settings.zoom).toBe(3);
    expect(apply.mock.calls).toEqual([[3]]);
    expect(save).toHaveBeenCalledTimes(1);
    zoom.reset();
    zoom.zoomOut();
    expect(apply.mock.calls).toEqual([[3], [1], [0.9]]);
    expect(save).toHaveBeenCalledTimes(3);
  });

  it("restores a kept zoom without saving, and leaves the actual size alone", () => {
    const kept = zoomAt(1.5);
    kept.zoom.restore();
    expect(kept.apply.mock.calls).toEqual([[1.5]]);
    const actual = zoomAt(1);
    actual.zoom.restore();
    expect(actual.apply).not.toHaveBeenCalled();
    expect(kept.save).not.toHaveBeenCalled();
  });

  it("zooms on Ctrl+wheel instead of scrolling, and lets a plain wheel scroll", () => {
    const { settings, zoom } = zoomAt(1);
    const target = new EventTarget();
    const stop = zoomOnCtrlWheel(target, zoom);
    const turn = (init: WheelEventInit) => {
      const event = new WheelEvent("wheel", { ...init, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(turn({ ctrlKey: true, deltaY: -1 })).toBe(true);
    expect(settings.zoom).toBe(1.1);
    expect(turn({ deltaY: -1 })).toBe(false);
    expect(settings.zoom).toBe(1.1);
    stop();
    expect(turn({ ctrlKey: true, deltaY: 1 })).toBe(false);
  });
});
