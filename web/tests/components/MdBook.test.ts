import { enableAutoUnmount, flushPromises, mount } from "@vue/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeTransport } from "../../src/api/fake-transport";
import MdBook from "../../src/components/MdBook.vue";
import { renderMermaidBlocks, rerenderMermaidBlocks } from "../../src/diagrams/mermaid";
import { drawPaperDiagrams } from "../../src/diagrams/paper-diagrams";
import { renderFile } from "../../src/render/render-files";
import { uiStore } from "../../src/store";
import { installFakeShell } from "./fake-shell";

enableAutoUnmount(afterEach);

// Every move goes through the mover; it is tested on its own, here only where a move goes.
const moves = vi.hoisted(() => [] as string[]);
vi.mock("../../src/view/book-mover", () => ({
  BookMover: class {
    moveTo(target: Element | string) {
      moves.push(typeof target === "string" ? target : target.id);
    }
    stop() {}
  },
}));

vi.mock("../../src/diagrams/mermaid", () => ({
  renderMermaidBlocks: vi.fn(async () => {}),
  rerenderMermaidBlocks: vi.fn(async () => {}),
}));
vi.mock("../../src/diagrams/paper-diagrams", () => ({ drawPaperDiagrams: vi.fn(async () => {}) }));

const files = [
  {
    name: "01_intro.md",
    content: [
      "# Intro",
      "",
      "[ext](https://example.org/a) [caps](HTTPS://EXAMPLE.ORG/B) [setup](#setup)",
      "[digits](#2-step) [own](#01_intro--intro) [other](other.md#usage) [OTHER](./OTHER.MD)",
      "[nowhere](other.md#nothing-here) [missing](missing.md) [mail](mailto:a@b.c)",
      "",
      "| link in a cell |",
      "|---|",
      "| [plain](https://example.org/cell) [日本](#日本語) |",
      "",
      "## 2 Step",
    ].join("\n"),
  },
  { name: "02_more.md", content: "# More\n\n## Setup\n\n## 日本語\n\n[usage](#usage)" },
  { name: "other.md", content: "# Other\n\n## Usage\n\n## More\n\n[more](#more)" },
].map((file) => renderFile({ ...file, path: `/b/${file.name}` }));

let shell: FakeTransport;
let frames: Array<() => void>;
const scrolledTo = moves;

function runFrames(): void {
  for (const frame of frames.splice(0)) frame();
}

/** Gives the container a settable scroll offset and its targets the given content tops. */
function layout(container: HTMLElement, tops: Record<string, number>) {
  let offset = 0;
  Object.defineProperty(container, "scrollTop", {
    configurable: true,
    get: () => offset,
    set: (value: number) => {
      offset = value;
    },
  });
  container.getBoundingClientRect = () => ({ top: 0 }) as DOMRect;
  for (const element of container.querySelectorAll<HTMLElement>("[id]")) {
    element.getBoundingClientRect = () =>
      ({ top: (tops[element.id] ?? 99999) - offset }) as DOMRect;
  }
  return (to: number) => {
    offset = to;
    container.dispatchEvent(new Event("scroll"));
  };
}

function click(element: Element): MouseEvent {
  const event = new MouseEvent("click", { bubbles: true, cancelable: true });
  element.dispatchEvent(event);
  return event;
}

beforeEach(() => {
  shell = installFakeShell();
  shell.services.open_url = () => null;
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => frames.push(callback));
  moves.length = 0;
  vi.mocked(renderMermaidBlocks).mockClear();
  vi.mocked(rerenderMermaidBlocks).mockClear();
  vi.mocked(drawPaperDiagrams).mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("MdBook", () => {
  it("wraps each file in a section and shows the empty state only without files", async () => {
    const w = mount(MdBook, { props: { files } });
    expect(w.findAll("article > section.qm-file")).toHaveLength(3);
    expect(w.find(".qm-book-empty").exists()).toBe(false);
    await w.setProps({ files: [] });
    expect(w.find(".qm-book-empty h2").text()).toBe("フォルダを開いてください");
    expect(w.find(".qm-book-empty").attributes()).toHaveProperty("data-no-print");
  });

  it("reports the current target once per frame, and the to-top button past 600 px", async () => {
    const w = mount(MdBook, { props: { files } });
    const scroll = layout(w.find(".qm-book").element as HTMLElement, {
      "01_intro--__file__": 0,
      "01_intro--intro": 20,
      "01_intro--2-step": 680,
      "02_more--__file__": 900,
    });
    scroll(100);
    scroll(600);
    scroll(600);
    expect(frames).toHaveLength(1);
    runFrames();
    await w.vm.$nextTick();
    expect(w.emitted("active-change")).toEqual([["01_intro--2-step"]]);
    expect(w.find(".qm-to-top").exists()).toBe(false);
    scroll(601);
    runFrames();
    await w.vm.$nextTick();
    expect(w.find(".qm-to-top").attributes()).toMatchObject({
      title: "先頭へ戻る（⌘↑）",
      "aria-label": "先頭へ戻る",
    });
    expect(w.emitted("active-change")).toHaveLength(2);
  });

  it("reports nothing while no target has reached the reading line", () => {
    const w = mount(MdBook, { props: { files } });
    const scroll = layout(w.find(".qm-book").element as HTMLElement, { "01_intro--__file__": 81 });
    scroll(0);
    runFrames();
    expect(w.emitted("active-change")).toBeUndefined();
  });

  it("never shows the to-top button without files", async () => {
    const w = mount(MdBook, { props: { files: [] } });
    layout(w.find(".qm-book").element as HTMLElement, {})(5000);
    runFrames();
    await w.vm.$nextTick();
    expect(w.find(".qm-to-top").exists()).toBe(false);
  });

  it.each([
    ["an external link", "https://example.org/a", "https://example.org/a"],
    ["an external link written in capitals", "HTTPS://EXAMPLE.ORG/B", "HTTPS://EXAMPLE.ORG/B"],
    ["a plain link inside a table cell", "https://example.org/cell", "https://example.org/cell"],
  ])("opens %s in the browser, once, without moving", async (_case, href, url) => {
    const w = mount(MdBook, { props: { files } });
    const event = click(w.find(`a[href="${href}"]`).element);
    await flushPromises();
    expect(event.defaultPrevented).toBe(true);
    expect(shell.callsOf("open_url").map((call) => call.args.url)).toEqual([url]);
    expect(scrolledTo).toEqual([]);
  });

  it.each([
    ["a bare slug, reaching the first file that has it", "#setup", "02_more--setup"],
    ["a bare slug, in the link's own file first", "#more", "other--more"],
    ["a bare slug its own file lacks, in the others", "#usage", "other--usage"],
    [
      "a non-ASCII target in a table cell (percent-encoded)",
      "#%E6%97%A5%E6%9C%AC%E8%AA%9E",
      "02_more--日本語",
    ],
    ["a target beginning with a digit", "#2-step", "01_intro--2-step"],
    ["a heading's own anchor", "#01_intro--intro", "01_intro--intro"],
    ["another Markdown file's heading", "other.md#usage", "other--usage"],
    ["another Markdown file in other letter case", "./OTHER.MD", "other--__file__"],
    ["a file whose fragment names no heading", "other.md#nothing-here", "other--__file__"],
  ])("scrolls within the book for %s", (_case, href, id) => {
    const w = mount(MdBook, { props: { files } });
    const event = click(w.find(`.qm-book-inner a[href="${href}"]`).element);
    expect(event.defaultPrevented).toBe(true);
    expect(scrolledTo).toEqual([id]);
  });

  it.each(["missing.md", "mailto:a@b.c"])("does nothing for %j, and never navigates", (href) => {
    const w = mount(MdBook, { props: { files } });
    const event = click(w.find(`a[href="${href}"]`).element);
    expect(event.defaultPrevented).toBe(true);
    expect(scrolledTo).toEqual([]);
    expect(shell.calls).toEqual([]);
  });

  it("scrolls to ids on request, file anchors of names beginning with a digit included", () => {
    const w = mount(MdBook, { props: { files } });
    w.vm.scrollTo("01_intro--__file__");
    w.vm.scrollTo("usage");
    w.vm.scrollTo("no-such-id");
    expect(scrolledTo).toEqual(["01_intro--__file__", "other--usage"]);
  });

  it("starts a new book at the top and draws its diagrams in the current theme", async () => {
    const w = mount(MdBook, { props: { files: files.slice(0, 1) } });
    const container = w.find(".qm-book").element as HTMLElement;
    layout(container, {})(900);
    await w.setProps({ files });
    await flushPromises();
    expect(container.scrollTop).toBe(0);
    expect(vi.mocked(renderMermaidBlocks)).toHaveBeenCalledWith(
      container,
      expect.objectContaining({ isDark: true }),
    );
  });

  it("replaces the sections on a reload of the same files, filled ones included", async () => {
    const w = mount(MdBook, { props: { files } });
    const first = w.find("article > section").element;
    first.setAttribute("data-stale", "");
    await w.setProps({ files: files.map((file) => ({ ...file })) });
    await flushPromises();
    expect(w.find("article > section").element.hasAttribute("data-stale")).toBe(false);
  });

  it("prints the diagrams from drawings for paper made in one pass, none drawn for the screen", async () => {
    // Files go in only when near the view, and nothing is ever near it here.
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    const charts = ["a", "b"].map((name) =>
      renderFile({
        name: `${name}.md`,
        path: `/b/${name}.md`,
        content: "```mermaid\ngraph TD\n```\n",
      }),
    );
    const w = mount(MdBook, { props: { files: [...files, ...charts] } });
    const container = w.find(".qm-book").element as HTMLElement;
    await flushPromises();
    vi.mocked(renderMermaidBlocks).mockClear();
    const told: string[] = [];
    const printed = await w.vm.prepareForPrint((done, total, stage = "files") =>
      told.push(`${stage} ${done}/${total}`),
    );
    expect(container.querySelectorAll("[data-qm-paper] pre.mermaid")).toHaveLength(2);
    expect(vi.mocked(renderMermaidBlocks)).not.toHaveBeenCalled();
    const calls = vi.mocked(drawPaperDiagrams).mock.calls;
    expect(calls).toEqual([[container, { isDark: true, progress: expect.any(Function) }]]);
    // The diagrams' progress reaches the line as such.
    calls[0]![1].progress!(1, 2);
    expect(told.at(-1)).toBe("diagrams 1/2");
    printed();
  });

  it("redraws the diagrams on a theme switch and leaves the article alone otherwise", async () => {
    const w = mount(MdBook, { props: { files } });
    const container = w.find(".qm-book").element as HTMLElement;
    const drawn = document.createElement("div");
    drawn.className = "qm-mermaid-wrap";
    w.find("article section").element.append(drawn);
    layout(container, {})(700);
    runFrames();
    await w.vm.$nextTick();
    expect(w.find(".qm-to-top").exists()).toBe(true);
    uiStore.settings.darkMode = false;
    await flushPromises();
    expect(vi.mocked(rerenderMermaidBlocks)).toHaveBeenCalledWith(
      container,
      expect.objectContaining({ isDark: false }),
    );
    expect(container.contains(drawn)).toBe(true);
  });
});
