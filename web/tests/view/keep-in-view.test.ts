import { afterEach, describe, expect, it } from "vitest";
import { keepingTextInView } from "../../src/view/keep-in-view";

afterEach(() => {
  document.body.innerHTML = "";
});

/** A view scrolled to 500 px whose text at the top is `#reading`, below a block `data-h` high. */
function view() {
  const container = document.createElement("div");
  container.className = "qm-book";
  container.innerHTML = `<section class="qm-file"><div id="above" data-h="100"></div>
    <p id="reading">text</p></section>`;
  document.body.append(container);
  container.getBoundingClientRect = () =>
    ({ top: 0, left: 0, width: 800, height: 300, bottom: 300 }) as DOMRect;
  container.scrollTop = 500;
  const above = container.querySelector<HTMLElement>("#above") as HTMLElement;
  const reading = container.querySelector<HTMLElement>("#reading") as HTMLElement;
  reading.getBoundingClientRect = () =>
    ({ top: Number(above.dataset.h) - container.scrollTop }) as DOMRect;
  return { container, above, reading };
}

describe("keepingTextInView", () => {
  it.each([
    ["grows", 350, 750],
    ["shrinks", 40, 440],
    ["stays", 100, 500],
  ])("scrolls by as much as a block above the text %s", (_name, height, scrollTop) => {
    const v = view();
    document.elementFromPoint = () => v.reading;
    keepingTextInView(v.container, () => (v.above.dataset.h = String(height)));
    expect(v.container.scrollTop).toBe(scrollTop);
  });

  it("leaves the view alone when nothing of the text is found or the change took it out", () => {
    const v = view();
    document.elementFromPoint = () => v.container;
    keepingTextInView(v.container, () => (v.above.dataset.h = "500"));
    expect(v.container.scrollTop).toBe(500);

    document.elementFromPoint = () => v.reading;
    keepingTextInView(v.container, () => v.reading.remove());
    expect(v.container.scrollTop).toBe(500);
  });
});
