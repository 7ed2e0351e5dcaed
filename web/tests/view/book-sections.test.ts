import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { htmlParts } from "../../src/sanitize/lazy-html";
import { RenderPipeline } from "../../src/render/render-files";
import * as sanitize from "../../src/sanitize/sanitize";
import { fileAnchorHtml } from "../../src/markdown/slug";
import { BookSections, EMPTY_MARK, sectionShells } from "../../src/view/book-sections";
import { FAR_MARK } from "../../src/view/far-blocks";
import { PAPER_MARK } from "../../src/view/paper-sections";

interface FakeObserver {
  callback: IntersectionObserverCallback;
  margin: string;
  targets: Element[];
}

let observers: FakeObserver[];
let frames: Array<() => void>;

let pipeline: RenderPipeline;
const renderFile: RenderPipeline["renderFile"] = (file) => pipeline.renderFile(file);

beforeEach(() => {
  pipeline = new RenderPipeline({ worker: null });
  observers = [];
  frames = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      private readonly record: FakeObserver;
      constructor(callback: IntersectionObserverCallback, options: IntersectionObserverInit) {
        this.record = { callback, margin: options.rootMargin ?? "", targets: [] };
        observers.push(this.record);
      }
      observe(target: Element) {
        this.record.targets.push(target);
      }
      unobserve(target: Element) {
        this.record.targets = this.record.targets.filter((element) => element !== target);
      }
      disconnect() {
        this.record.targets = [];
      }
    },
  );
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", () => {});
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** A file whose contents are `height` px tall once in the page. */
function file(slug: string, height: number, body = "") {
  const fileId = `${slug}--__file__`;
  return { fileId, html: `${fileAnchorHtml(fileId)}<div data-h="${height}">${body}</div>` };
}

/**
 * A container 300 px high over the book's sections, laid out one below the other: an empty section
 * is as tall as its style says, a filled one as its contents.
 */
function book(files: ReturnType<typeof file>[]) {
  const container = document.createElement("div");
  container.innerHTML = `<article class="qm-book-inner">${sectionShells(files)}</article>`;
  let scrollTop = 0;
  Object.defineProperty(container, "scrollTop", {
    get: () => scrollTop,
    set: (value: number) => (scrollTop = value),
  });
  container.getBoundingClientRect = () => ({ top: 0, bottom: 300, height: 300 }) as DOMRect;
  const sections = Array.from(container.querySelectorAll<HTMLElement>("section"));
  const height = (section: HTMLElement) =>
    section.hasAttribute(EMPTY_MARK)
      ? parseFloat(section.style.height)
      : Number(section.querySelector<HTMLElement>("[data-h]")?.dataset.h ?? 0);
  sections.forEach((section, index) => {
    section.getBoundingClientRect = () => {
      const top = sections.slice(0, index).reduce((sum, s) => sum + height(s), 0) - scrollTop;
      return { top, bottom: top + height(section), height: height(section) } as DOMRect;
    };
  });
  const hooks = { filled: vi.fn(), changed: vi.fn() };
  const view = new BookSections(container, files, hooks);
  const report = (margin: string, states: Record<number, boolean>) => {
    const observer = observers.find((candidate) => candidate.margin.startsWith(margin));
    const entries = Object.entries(states).map(([index, isIntersecting]) => ({
      target: sections[Number(index)],
      isIntersecting,
    }));
    observer?.callback(entries as unknown as IntersectionObserverEntry[], {} as never);
  };
  return {
    container,
    sections,
    view,
    hooks,
    filled: () => sections.map((_s, index) => view.isFilled(index)),
    near: (states: Record<number, boolean>) => report("100%", states),
    keep: (states: Record<number, boolean>) => report("300%", states),
    scroll: (to: number) => {
      scrollTop = to;
      container.dispatchEvent(new Event("scroll"));
    },
  };
}

/** A file far longer than one piece: 400 paragraphs of 400 characters, ids "p0" to "p399". */
const longFile = () => ({
  fileId: "big--__file__",
  html:
    fileAnchorHtml("big--__file__") +
    Array.from({ length: 400 }, (_p, k) => `<p id="p${k}">${"x".repeat(400)}</p>`).join(""),
});

const runFrames = () => {
  for (const frame of frames.splice(0)) frame();
};

describe("sectionShells", () => {
  it("gives each file its anchor in an empty section of its estimated height", () => {
    const long = { fileId: "b--__file__", html: fileAnchorHtml("b--__file__") + "x".repeat(5000) };
    const container = document.createElement("div");
    container.innerHTML = sectionShells([file("a", 10), long]);
    const sections = container.querySelectorAll<HTMLElement>("section.qm-file[data-qm-empty]");
    expect(Array.from(sections, (section) => section.style.height)).toEqual(["200px", "1267px"]);
    expect(Array.from(sections, (section) => section.innerHTML)).toEqual([
      fileAnchorHtml("a--__file__"),
      fileAnchorHtml("b--__file__"),
    ]);
  });
});

describe("BookSections", () => {
  it("fills the files in view at once and the rest as they come near, keeping the reader's place", () => {
    const b = book(["a", "b", "c", "d", "e", "f"].map((slug) => file(slug, 1000)));
    b.view.start();
    expect(b.filled()).toEqual([true, true, false, false, false, false]);
    // Sections c to f still have their estimated 200 px; the reader looks at the start of e.
    b.scroll(2300);
    const readerAt = () => b.sections[4]!.getBoundingClientRect().top;
    const before = readerAt();
    b.near({ 2: true, 3: true, 4: true, 5: true });
    expect(b.filled()[3]).toBe(false);
    runFrames();
    // d starts above the view and grows by 800 px; by the time their turn comes, c lies 900 px
    // above and f 800 px below the view of 300 px, out of reach.
    expect(b.filled()).toEqual([true, true, false, true, true, false]);
    expect(readerAt()).toBe(before);
    expect(b.container.scrollTop).toBe(2300 + 800);
    expect(b.hooks.filled.mock.calls.map(([section]) => b.sections.indexOf(section))).toEqual([
      0, 1, 3, 4,
    ]);
  });

  it("puts a very large file in a piece per frame, and whole when a jump needs it", () => {
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 25));
    const big = longFile();
    const b = book([big, file("c", 100)]);
    b.view.start();
    const section = b.sections[0]!;
    const count = () => section.querySelectorAll("p").length;
    expect(b.filled()[0]).toBe(false);
    const first = count();
    expect(first).toBeGreaterThan(0);
    b.near({ 0: true });
    runFrames();
    expect(count()).toBeGreaterThan(first);
    expect(count()).toBeLessThan(400);
    expect(b.view.find("p399")?.id).toBe("p399");
    expect(b.filled()[0]).toBe(true);
    expect(section.innerHTML).toBe(big.html);
    runFrames();
    expect(count()).toBe(400);
  });

  it("puts a long file in only as far as a move into it needs", () => {
    const b = book([file("a", 100), longFile()]);
    b.view.start();
    const section = b.sections[1]!;
    const count = () => section.querySelectorAll("p").length;
    const early = b.view.fillUntil(1, (s) => s.querySelector("#p5"));
    expect(early?.id).toBe("p5");
    expect(count()).toBeGreaterThan(5);
    expect(count()).toBeLessThan(400);
    expect(b.view.fillUntil(1, (s) => s.querySelector("#nowhere"))).toBeNull();
    expect(b.filled()[1]).toBe(true);
    expect(section.innerHTML).toBe(longFile().html);
  });

  it("puts at least one piece in every frame, even when the frame's budget is already spent", () => {
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 1000));
    const b = book([longFile(), file("c", 100)]);
    b.view.start();
    const count = () => b.sections[0]!.querySelectorAll("p").length;
    b.near({ 0: true });
    for (let frame = 1; frame <= 3; frame += 1) {
      const before = count();
      runFrames();
      expect(count()).toBeGreaterThan(before);
      expect(count()).toBeLessThan(400);
    }
  });

  it("sanitises a long file only as far as it is put in", () => {
    const sanitised = vi.spyOn(sanitize, "sanitizeHtml");
    const steps = Array.from({ length: 200 }, (_s, k) => `## Step ${k}\n\n${"word ".repeat(80)}`);
    const long = renderFile({ name: "long.md", path: "/long.md", content: steps.join("\n\n") });
    const parts = htmlParts(long).partCount;
    const b = book([long as unknown as ReturnType<typeof file>]);
    b.view.start();
    expect(sanitised.mock.calls.length).toBeGreaterThan(0);
    expect(sanitised.mock.calls.length).toBeLessThan(parts / 4);
    expect(b.view.find("long--step-199")?.id).toBe("long--step-199");
    // Each part is sanitised once, and the pieces make up the whole file.
    expect(sanitised).toHaveBeenCalledTimes(parts);
    expect(b.sections[0]!.innerHTML).toBe(long.html);
  });

  it("leaves a file the observer called near alone once it is out of reach", () => {
    const b = book(["a", "b", "c", "d"].map((slug) => file(slug, 1000)));
    b.view.start();
    // Filling a and b moved d to 2200 px, beyond 1.5 views of 300 px.
    b.near({ 3: true });
    runFrames();
    expect(b.filled()).toEqual([true, true, false, false]);
  });

  it("empties far files once scrolling has rested, keeping their measured height", () => {
    const b = book(["a", "b", "c"].map((slug) => file(slug, 1000)));
    b.view.start();
    b.keep({ 0: false, 1: true, 2: true });
    vi.advanceTimersByTime(1000);
    b.scroll(100);
    vi.advanceTimersByTime(1000);
    expect(b.filled()[0]).toBe(true);
    vi.advanceTimersByTime(500);
    expect(b.filled()).toEqual([false, true, false]);
    expect(b.sections[0]!.style.height).toBe("1000px");
    expect(b.sections[0]!.innerHTML).toBe(fileAnchorHtml("a--__file__"));
  });

  it("empties far files a task's budget at a time, those with drawn diagrams last together", async () => {
    const drawn = '<div class="qm-mermaid-wrap"><svg></svg></div>';
    const b = book([file("a", 100, drawn), file("b", 100), file("c", 100, drawn)]);
    b.view.start();
    // As after printing: every file in, then all far once the reader moves on.
    await b.view.fillAll({ nextFrame: async () => {} });
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 50));
    b.keep({ 0: false, 1: false, 2: false });
    b.container.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(1500);
    expect(b.filled()).toEqual([true, false, true]);
    vi.advanceTimersByTime(1);
    expect(b.filled()).toEqual([false, false, false]);
  });

  it("keeps every file in the page for printing until printed and the reader then types", async () => {
    const b = book(["a", "b", "c"].map((slug) => file(slug, 1000)));
    b.view.start();
    let printed = (): void => {};
    const until = new Promise<void>((resolve) => (printed = resolve));
    await b.view.fillAll({ until, nextFrame: async () => {} });
    b.keep({ 0: true, 1: false, 2: false });
    b.container.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(5000);
    expect(b.filled()).toEqual([true, true, true]);
    printed();
    await until;
    vi.advanceTimersByTime(5000);
    expect(b.filled()).toEqual([true, true, true]);
    b.container.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(1500);
    expect(b.filled()).toEqual([true, false, false]);
  });

  it("puts the files away from the view in for paper only, a slice between frames", async () => {
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 30));
    const b = book([
      file("a", 1000),
      file("b", 1000),
      longFile(),
      file("d", 1000),
      file("e", 1000),
    ]);
    // a and b are in view; d is near it, not yet in; the long file goes in a piece at a time.
    b.view.start();
    b.near({ 3: true });
    const heights = b.sections.map((section) => section.style.height);
    const told: string[] = [];
    b.hooks.filled.mockImplementation((section: HTMLElement) => {
      const mark = section.hasAttribute(PAPER_MARK) ? " on paper" : "";
      told.push(`${b.sections.indexOf(section)}${mark}`);
    });
    const steps: string[] = [];
    await b.view.fillAll({
      progress: (done, total) => steps.push(`${done}/${total}`),
      nextFrame: async () => {
        steps.push("frame");
      },
    });
    expect(b.filled()).toEqual([true, true, true, true, true]);
    const onPaper = [false, false, true, false, true];
    expect(b.sections.map((section) => section.hasAttribute(PAPER_MARK))).toEqual(onPaper);
    // On screen a file on paper keeps the height it had while empty.
    expect(b.sections.map((section) => section.style.minHeight)).toEqual(
      heights.map((height, index) => (onPaper[index] ? height : "")),
    );
    // Told before the first slice and after each, a frame between slices.
    expect(steps[0]).toBe("2/5");
    expect(steps.at(-1)).toBe("5/5");
    expect(steps.filter((step) => step === "frame").length).toBeGreaterThan(1);
    expect(steps.slice(1).join(" ")).toMatch(/^(\d\/5 frame )+5\/5$/);
    // The view hears which files went in for paper only (to draw nothing on screen for them).
    expect([...new Set(told)]).toEqual(["2 on paper", "3", "4 on paper"]);
  });

  it("sets far blocks of filled files aside and shows the one a jump goes to", () => {
    const fileId = "a--__file__";
    const b = book([{ fileId, html: `${fileAnchorHtml(fileId)}<p id="deep" data-h="900">x</p>` }]);
    document.body.append(b.container);
    b.view.start();
    const aside = observers.find((observer) => observer.margin.startsWith("150%"));
    const deep = b.container.querySelector("#deep") as HTMLElement;
    expect(aside?.targets).toEqual([deep]);
    const far = {
      target: deep,
      isIntersecting: false,
      boundingClientRect: { top: 900, height: 900 },
    };
    aside?.callback([far] as never, {} as never);
    expect(deep.hasAttribute(FAR_MARK)).toBe(true);

    expect(b.view.find("deep")).toBe(deep);
    expect(deep.hasAttribute(FAR_MARK)).toBe(false);

    // Taken out of the page, the file's blocks are no longer followed.
    b.keep({ 0: false });
    vi.advanceTimersByTime(1500);
    expect(aside?.targets).toEqual([]);
    b.container.remove();
  });

  it("fills every file at once where the engine cannot report what is near the view", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    const b = book(["a", "b", "c"].map((slug) => file(slug, 1000)));
    b.view.start();
    expect(b.filled()).toEqual([true, true, true]);
  });

  describe("find", () => {
    const files = [
      file("01_intro", 100, '<h2 id="01_intro--setup"></h2>'),
      file("02_more", 100, '<h2 id="02_more--usage"></h2><p>id="usage" in text</p>'),
      file("03_last", 100, '<h2 id="03_last--usage"></h2><h2 id="usage"></h2>'),
      file("04_end", 100, '<h2 id="04_end--1-はじめに"></h2><h3 id="a&quot;b\'c"></h3>'),
    ];

    it.each([
      ["an exact id, before an earlier suffix match", "usage", "usage", [false, true, true, false]],
      [
        "a file anchor, with its file's start",
        "04_end--__file__",
        "04_end--__file__",
        [, , , true],
      ],
      ["a bare slug, in the first file that has it", "setup", "01_intro--setup", [true]],
      ["a heading beginning with a digit", "1-はじめに", "04_end--1-はじめに", [, , , true]],
      ["an id with quotes", `a"b'c`, `a"b'c`, [, , , true]],
    ])("finds %s", (_case, id, found, filled) => {
      const b = book(files);
      const element = b.view.find(id);
      expect(element?.id).toBe(found);
      // What a move aims at must be in the page: filling replaces an empty section's anchor.
      expect(b.container.contains(element)).toBe(true);
      expect(b.filled()).toEqual([0, 1, 2, 3].map((index) => filled[index] ?? false));
    });

    it.each([
      ["its own file's heading before an exact id elsewhere", "usage", 1, "02_more--usage"],
      ["the others in order when its own file has none", "setup", 3, "01_intro--setup"],
      ["an exact id in its own file", "usage", 2, "usage"],
    ])("for a link's own file, finds %s", (_case, id, prefer, found) => {
      expect(book(files).view.find(id, prefer)?.id).toBe(found);
    });

    it("takes the first suffix match in document order", () => {
      const b = book(files.slice(0, 2));
      expect(b.view.find("usage")?.id).toBe("02_more--usage");
    });

    it.each(["missing", "", "setu"])("finds nothing for %j", (id) => {
      expect(book(files).view.find(id)).toBeNull();
    });

    it("looks in files not sanitised yet by their markup, sanitising only the file it fills", () => {
      const sanitised = vi.spyOn(sanitize, "sanitizeHtml");
      const rendered = [
        renderFile({ name: "a.md", path: "/a.md", content: "# Intro\n\n[top](#top)" }),
        renderFile({ name: "b.md", path: "/b.md", content: "<a id='top'></a>\n\n# Usage" }),
        renderFile({ name: "c.md", path: "/c.md", content: "# Usage" }),
      ];
      const b = book(rendered as unknown as ReturnType<typeof file>[]);
      expect(sanitised).not.toHaveBeenCalled();
      // The link to "#top" in a names no id: a is not filled, and c is never looked at.
      expect(b.view.find("top")?.id).toBe("top");
      expect(b.filled()).toEqual([false, true, false]);
      expect(sanitised).toHaveBeenCalledTimes(1);
    });
  });
});
