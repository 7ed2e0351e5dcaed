import { describe, expect, it, vi } from "vitest";
import { onReaderInput } from "../../src/view/reader-input";

describe("onReaderInput", () => {
  it("hands the reader's input to whoever listens now, without adding or removing listeners", () => {
    const container = document.createElement("div");
    const add = vi.spyOn(container, "addEventListener");
    const remove = vi.spyOn(container, "removeEventListener");
    const first = vi.fn();
    const second = vi.fn();
    const endFirst = onReaderInput(container, first);
    onReaderInput(container, second);
    container.dispatchEvent(new Event("wheel"));
    endFirst();
    container.dispatchEvent(new Event("keydown"));
    container.dispatchEvent(new Event("scroll"));
    const endAgain = onReaderInput(container, first);
    endAgain();
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(2);
    // One listener per kind of input, added once and kept: changing the wheel listeners made
    // the engine work out the page's wheel regions again.
    expect(add.mock.calls.map((call) => call[0])).toEqual([
      "wheel",
      "pointerdown",
      "keydown",
      "touchstart",
    ]);
    expect(remove).not.toHaveBeenCalled();
  });
});
