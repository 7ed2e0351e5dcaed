import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PAPER_MARK, PaperSections } from "../../src/view/paper-sections";

const EMPTY = "data-qm-empty";

let observed: Set<Element>;
let report: (entries: { target: Element; isIntersecting: boolean }[]) => void;
let disconnected: boolean;

beforeEach(() => {
  observed = new Set();
  disconnected = false;
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(callback: IntersectionObserverCallback) {
        report = (entries) => callback(entries as IntersectionObserverEntry[], this as never);
      }
      observe(target: Element) {
        observed.add(target);
      }
      unobserve(target: Element) {
        observed.delete(target);
      }
      disconnect() {
        observed.clear();
        disconnected = true;
      }
    },
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

/** A book of `count` empty sections 500 px high, three of them set aside for paper. */
function book(count = 4) {
  const container = document.createElement("div");
  container.innerHTML = `<article>${`<section ${EMPTY} style="height: 500px"></section>`.repeat(count)}</article>`;
  document.body.append(container);
  const article = container.firstElementChild as HTMLElement;
  const sections = Array.from(article.children) as HTMLElement[];
  const shown = vi.fn();
  let printed = (): void => {};
  const until = new Promise<void>((resolve) => (printed = resolve));
  const paper = new PaperSections(container, article, EMPTY, shown, until);
  for (const section of sections.slice(1)) {
    paper.setAside(section);
    // Filling a section takes its height and its mark away.
    section.removeAttribute(EMPTY);
    section.style.removeProperty("height");
    section.innerHTML = "<p>text</p>";
  }
  const state = () =>
    sections.map((section) =>
      section.hasAttribute(PAPER_MARK) ? `paper ${section.style.minHeight}` : "screen",
    );
  const print = async () => {
    printed();
    await until;
  };
  return { container, article, sections, shown, state, print };
}

describe("PaperSections", () => {
  it("keeps files on paper at their height, shows those near the view only once printed", async () => {
    const b = book();
    expect(b.state()).toEqual(["screen", "paper 500px", "paper 500px", "paper 500px"]);
    // The reader scrolled to the second file while the book was being printed.
    report([{ target: b.sections[1]!, isIntersecting: true }]);
    expect(b.state()[1]).toBe("paper 500px");
    await b.print();
    expect(b.state()).toEqual(["screen", "screen", "paper 500px", "paper 500px"]);
    // Later the third comes near; one that came near and went away again stays on paper.
    report([
      { target: b.sections[2]!, isIntersecting: true },
      { target: b.sections[3]!, isIntersecting: false },
    ]);
    expect(b.state()).toEqual(["screen", "screen", "screen", "paper 500px"]);
    expect(b.shown.mock.calls.map(([section]) => b.sections.indexOf(section))).toEqual([1, 2]);
    expect([...observed]).toEqual([b.sections[3]]);
  });

  it("shows a file on paper at once when a move goes into it, printed or not", async () => {
    const b = book();
    const paper = new PaperSections(b.container, b.article, EMPTY, b.shown);
    paper.setAside(b.sections[0]!);
    paper.reveal(b.sections[0]!);
    paper.reveal(b.sections[0]!);
    expect(b.state()[0]).toBe("screen");
    expect(b.shown).toHaveBeenCalledTimes(1);
  });

  it("lets a file emptied again lose its mark, and ends once no file is left on paper", async () => {
    const b = book();
    await b.print();
    for (const section of b.sections.slice(1)) section.setAttribute(EMPTY, "");
    await Promise.resolve();
    expect(b.state()).toEqual(["screen", "screen", "screen", "screen"]);
    expect(b.shown).not.toHaveBeenCalled();
    expect(disconnected).toBe(true);
  });

  it("forgets the sections of a book another one replaced", async () => {
    const b = book();
    b.article.innerHTML = "<section></section>";
    await Promise.resolve();
    expect(observed.size).toBe(0);
    await b.print();
    expect(disconnected).toBe(true);
    expect(b.shown).not.toHaveBeenCalled();
  });
});
