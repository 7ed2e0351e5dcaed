import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FAR_MARK, FarBlocks } from "../../src/view/far-blocks";

let callback: IntersectionObserverCallback;
let targets: Element[];
let observed: Element[];

beforeEach(() => {
  targets = [];
  observed = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(report: IntersectionObserverCallback) {
        callback = report;
      }
      observe(target: Element) {
        observed.push(target);
        if (!targets.includes(target)) targets.push(target);
      }
      unobserve(target: Element) {
        targets = targets.filter((element) => element !== target);
      }
      disconnect() {
        targets = [];
      }
    },
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

/**
 * A filled section in a scrolling container 300 px high: its blocks lie one below the other, each
 * as high as `data-h` says, and the text at the top of the view is `#reading`, the last block.
 */
function page() {
  const container = document.createElement("div");
  container.innerHTML = `<section class="qm-file">
      <a class="qm-file-anchor" id="f--__file__"></a>
      <h2 class="qm-heading" id="f--a" data-h="30">A</h2>
      <p data-h="400">text <span id="inside">here</span></p>
      <div class="qm-code-wrap" data-h="500"><pre><code>x</code></pre></div>
      <ul data-h="40"><li>item</li></ul>
      <div class="user-html" data-h="20">raw</div>
      <p id="reading" data-h="10">where the reader is</p>
    </section>`;
  document.body.append(container);
  let scrollTop = 0;
  Object.defineProperty(container, "scrollTop", {
    get: () => scrollTop,
    set: (value: number) => (scrollTop = value),
  });
  container.getBoundingClientRect = () =>
    ({ top: 0, bottom: 300, left: 0, width: 800, height: 300 }) as DOMRect;
  // Laid out again, a block set aside is as tall as it is now; shown, as its contents are.
  const real = new Map<Element, number>();
  const height = (element: HTMLElement) =>
    element.hasAttribute(FAR_MARK)
      ? parseFloat(element.style.height)
      : (real.get(element) ?? Number(element.dataset.h));
  const blocks = Array.from(container.querySelectorAll<HTMLElement>("[data-h]"));
  blocks.forEach((block, index) => {
    block.getBoundingClientRect = () => {
      const top = blocks.slice(0, index).reduce((sum, b) => sum + height(b), 0) - scrollTop;
      return { top, bottom: top + height(block), height: height(block) } as DOMRect;
    };
  });
  const reading = container.querySelector<HTMLElement>("#reading") as HTMLElement;
  document.elementFromPoint = () => reading;
  const far = new FarBlocks(container);
  const section = container.querySelector("section") as HTMLElement;
  const block = (selector: string) => container.querySelector<HTMLElement>(selector) as HTMLElement;
  const report = (states: [HTMLElement, boolean][]) =>
    callback(
      states.map(([target, isIntersecting]) => ({
        target,
        isIntersecting,
        boundingClientRect: target.getBoundingClientRect(),
      })) as never,
      {} as never,
    );
  const scrollTo = (top: number) => {
    scrollTop = top;
    container.dispatchEvent(new Event("scroll"));
  };
  return {
    container,
    far,
    section,
    block,
    report,
    real,
    scrollTo,
    scroll: () => scrollTop,
  };
}

describe("FarBlocks", () => {
  it("follows the blocks it can set aside, never headings, anchors or unknown markup", () => {
    const p = page();
    p.far.watch(p.section);
    const names = targets.map((element) => `${element.localName}.${element.className}`);
    expect(names).toEqual(["p.", "div.qm-code-wrap", "ul.", "p."]);
    p.far.forget(p.section);
    expect(targets).toEqual([]);
    // A list whose first item's margin would reach out of it, with no margin above to take it.
    const start = document.createElement("section");
    start.innerHTML = `<a class="qm-file-anchor"></a><ul><li>a</li></ul><p>b</p>
      <div>raw</div><ol><li>c</li></ol><ol><li>d</li></ol>`;
    p.far.watch(start);
    expect(targets.map((element) => element.textContent)).toEqual(["b", "d"]);
  });

  it("sets far blocks aside at their height and shows them again when they come near", () => {
    const p = page();
    p.far.watch(p.section);
    const code = p.block(".qm-code-wrap");
    p.report([
      [p.block("p"), false],
      [code, false],
    ]);
    expect(code.hasAttribute(FAR_MARK)).toBe(true);
    expect(code.style.height).toBe("500px");
    expect(p.block("p").style.height).toBe("400px");
    expect(p.scroll()).toBe(0);

    p.report([[code, true]]);
    expect(code.hasAttribute(FAR_MARK)).toBe(false);
    expect(code.style.height).toBe("");
  });

  it("keeps the reader's text in place when a block shown again above it has a new height", () => {
    const p = page();
    p.far.watch(p.section);
    const code = p.block(".qm-code-wrap");
    const list = p.block("ul");
    // Below the view a block may come back taller: only what lies below it moves.
    p.report([[code, false]]);
    p.real.set(code, 900);
    p.report([[code, true]]);
    expect(p.scroll()).toBe(0);
    // Above it, the view follows the text (the font grew while the list was set aside).
    p.scrollTo(1400);
    p.report([[list, false]]);
    p.real.set(list, 70);
    p.report([[list, true]]);
    expect(p.scroll()).toBe(1430);
  });

  it("shows the blocks set aside that a scroll brings into view before the frame is drawn", () => {
    const p = page();
    p.far.watch(p.section);
    const code = p.block(".qm-code-wrap");
    const list = p.block("ul");
    p.report([
      [code, false],
      [list, false],
    ]);
    p.scrollTo(500);
    expect(code.hasAttribute(FAR_MARK)).toBe(false);
    expect(list.hasAttribute(FAR_MARK)).toBe(true);
  });

  it("shows the block that holds a jump's target, and all of them while holding", () => {
    const p = page();
    p.far.watch(p.section);
    const all = Array.from(p.section.querySelectorAll<HTMLElement>("p, ul, .qm-code-wrap"));
    p.report(all.map((element) => [element, false]));

    p.far.reveal(p.block("#inside"));
    expect(p.block("p").hasAttribute(FAR_MARK)).toBe(false);
    expect(p.block("ul").hasAttribute(FAR_MARK)).toBe(true);

    p.far.hold();
    expect(p.section.querySelectorAll(`[${FAR_MARK}]`)).toHaveLength(0);
    expect(targets).toEqual([]);
    // Files put in for printing are not followed: most leave the page again right after.
    p.far.watch(p.section);
    expect(targets).toEqual([]);

    // The files that stay are followed anew: every block is reported where it is now.
    observed = [];
    p.far.release([p.section]);
    expect(observed).toHaveLength(4);
    p.report([[p.block("ul"), false]]);
    expect(p.block("ul").hasAttribute(FAR_MARK)).toBe(true);
  });

  it("shows the blocks a copied selection runs over, so that their text is copied too", () => {
    const p = page();
    p.far.watch(p.section);
    p.report([
      [p.block("p"), false],
      [p.block("ul"), false],
    ]);
    const range = document.createRange();
    range.setStart(p.block("h2"), 0);
    range.setEnd(p.block(".qm-code-wrap"), 1);
    document.getSelection()?.removeAllRanges();
    document.getSelection()?.addRange(range);
    p.container.dispatchEvent(new Event("copy", { bubbles: true }));
    expect(p.block("p").hasAttribute(FAR_MARK)).toBe(false);
    expect(p.block("ul").hasAttribute(FAR_MARK)).toBe(true);
  });
});
