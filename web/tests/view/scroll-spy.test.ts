import { describe, expect, it, vi } from "vitest";
import { SpyPositions, frameCoalescer, lastAtOrAbove } from "../../src/view/scroll-spy";

describe("lastAtOrAbove", () => {
  const tops = [0, 100, 100, 250, 900];
  it.each([
    [-1, -1],
    [0, 0],
    [99, 0],
    [100, 2],
    [249, 2],
    [250, 3],
    [5000, 4],
  ])("at line %d picks index %d", (line, index) => {
    expect(lastAtOrAbove(tops, line)).toBe(index);
  });

  it("finds nothing in an empty list", () => {
    expect(lastAtOrAbove([], 10)).toBe(-1);
  });
});

/** A scrolled container whose targets report the given tops in content coordinates. */
function stubbedBook(targets: Array<[string, number, string?]>, containerTop = 44) {
  const container = document.createElement("div");
  container.innerHTML = targets
    .map(([id, , cls]) => `<h2 id="${id}" class="${cls ?? "qm-heading"}"></h2>`)
    .join("<p>text</p>");
  const top = new Map(targets.map(([id, contentTop]) => [id, contentTop]));
  let scrollTop = 0;
  Object.defineProperty(container, "scrollTop", { get: () => scrollTop });
  container.getBoundingClientRect = () => ({ top: containerTop }) as DOMRect;
  for (const element of container.querySelectorAll<HTMLElement>("[id]")) {
    element.getBoundingClientRect = () =>
      ({ top: containerTop + (top.get(element.id) ?? 0) - scrollTop }) as DOMRect;
  }
  return {
    container,
    scrollTo(offset: number) {
      scrollTop = offset;
    },
  };
}

describe("SpyPositions", () => {
  it("picks the last target at or above the line 80 px below the container's top", () => {
    const { container, scrollTo } = stubbedBook([
      ["a--__file__", 0, "qm-file-anchor"],
      ["a--one", 40],
      ["a--two", 700],
      ["b--__file__", 1500, "qm-file-anchor"],
    ]);
    const positions = new SpyPositions();
    const at = (offset: number) => {
      scrollTo(offset);
      return positions.current(container);
    };
    expect([at(0), at(619), at(620), at(1419), at(1420), at(99999)]).toEqual([
      "a--one",
      "a--one",
      "a--two",
      "a--two",
      "b--__file__",
      "b--__file__",
    ]);
  });

  it("reports nothing while every target lies below the line", () => {
    const { container } = stubbedBook([["a--one", 81]]);
    expect(new SpyPositions().current(container)).toBeUndefined();
  });

  it("ignores elements that are neither headings nor file anchors", () => {
    const { container } = stubbedBook([
      ["a--one", 0],
      ["figure-1", 10, "figure"],
    ]);
    expect(new SpyPositions().current(container)).toBe("a--one");
  });

  it("stops where a walk in document order stops, even when a later target sits higher", () => {
    // The third target lies above the line, but the walk has already stopped at the second.
    const { container } = stubbedBook([
      ["a--one", 0],
      ["a--two", 500],
      ["a--three", 10],
    ]);
    expect(new SpyPositions().current(container)).toBe("a--one");
  });

  it("measures once per layout and again after invalidate", () => {
    const { container, scrollTo } = stubbedBook([
      ["a--one", 0],
      ["a--two", 300],
    ]);
    const positions = new SpyPositions();
    const measure = vi.spyOn(container, "querySelectorAll");
    for (const offset of [0, 100, 200, 300]) {
      scrollTo(offset);
      positions.current(container);
    }
    expect(measure).toHaveBeenCalledTimes(1);
    positions.invalidate();
    positions.current(container);
    expect(measure).toHaveBeenCalledTimes(2);
  });
});

describe("frameCoalescer", () => {
  it("runs the task once in the next frame however often it was scheduled", () => {
    const frames: Array<() => void> = [];
    const task = vi.fn();
    const coalescer = frameCoalescer(task, (callback) => frames.push(callback));
    coalescer.schedule();
    coalescer.schedule();
    coalescer.schedule();
    expect(frames).toHaveLength(1);
    expect(task).not.toHaveBeenCalled();
    frames[0]!();
    expect(task).toHaveBeenCalledTimes(1);
    coalescer.schedule();
    expect(frames).toHaveLength(2);
  });

  it("clears its mark before the task runs, so the task may schedule the next frame", () => {
    const frames: Array<() => void> = [];
    const coalescer = frameCoalescer(
      () => coalescer.schedule(),
      (callback) => frames.push(callback),
    );
    coalescer.schedule();
    frames[0]!();
    expect(frames).toHaveLength(2);
  });

  it("cancels a pending frame", () => {
    const cancel = vi.fn();
    const coalescer = frameCoalescer(vi.fn(), () => 7, cancel);
    coalescer.schedule();
    coalescer.cancel();
    expect(cancel).toHaveBeenCalledWith(7);
  });
});
