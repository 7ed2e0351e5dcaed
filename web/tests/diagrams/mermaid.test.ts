import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type MermaidModule = typeof import("../../src/diagrams/mermaid");

// A stand-in for Mermaid: draws an SVG naming the id, the theme and the source, and fails for
// sources that start with "bad" or are empty, the way Mermaid rejects text it cannot parse. Like
// Mermaid, it runs renders one after another and reads its settings when a render starts; `gate`
// lets a test hold the render that is running.
function fakeMermaid() {
  let theme = "";
  let chain: Promise<unknown> = Promise.resolve();
  const api = {
    gate: Promise.resolve(),
    initialize: vi.fn((config: { theme?: string }) => {
      theme = config.theme ?? "";
    }),
    render: vi.fn((id: string, source: string) => {
      const run = chain.then(async () => {
        const svg = `<svg id="${id}" data-theme="${theme}"><desc>${source.length}</desc></svg>`;
        await api.gate;
        if (source === "") throw new Error("No diagram type detected matching given configuration");
        if (source.startsWith("bad")) throw new Error("Parse error on line 1");
        return { svg };
      });
      chain = run.catch(() => undefined);
      return run;
    }),
  };
  return api;
}

let mermaid: ReturnType<typeof fakeMermaid>;
let imports: number;

// Mermaid is loaded in a frame of its own; the stand-in takes the frame's place.
async function freshModule(load: () => object = () => mermaid) {
  vi.resetModules();
  vi.doMock("../../src/diagrams/mermaid-frame", () => ({
    openMermaidFrame: async () => {
      imports += 1;
      return load();
    },
    syncMermaidFrame: () => {},
  }));
  return (await import("../../src/diagrams/mermaid")) as MermaidModule;
}

function book(html: string): HTMLElement {
  const container = document.createElement("div");
  container.className = "qm-book";
  container.innerHTML = html;
  document.body.append(container);
  return container;
}

const block = (escaped: string) =>
  `<pre class="mermaid qm-mermaid" data-qm-mermaid="1">${escaped}</pre>`;

function ids(container: Element): string[] {
  return Array.from(container.querySelectorAll(".qm-mermaid-wrap svg")).map((svg) => svg.id);
}

beforeEach(() => {
  mermaid = fakeMermaid();
  imports = 0;
});

afterEach(() => {
  document.body.innerHTML = "";
  vi.doUnmock("../../src/diagrams/mermaid-frame");
});

describe("renderMermaidBlocks", () => {
  it("never loads Mermaid for a book without diagrams, or without a container", async () => {
    const m = await freshModule();
    await m.renderMermaidBlocks(book("<p>text</p><pre><code>graph TD</code></pre>"));
    await m.renderMermaidBlocks(null);
    await m.rerenderMermaidBlocks(undefined);
    expect(imports).toBe(0);
  });

  it("draws in document order with ids that are never reused, across passes and redraws", async () => {
    const m = await freshModule();
    const container = book(block("graph TD; A") + "<p>x</p>" + block("pie") + block("journey"));
    await m.renderMermaidBlocks(container, { isDark: true });
    expect(ids(container)).toEqual(["qm-mmd-1", "qm-mmd-2", "qm-mmd-3"]);
    expect(mermaid.render.mock.calls.map((call) => call[1])).toEqual([
      "graph TD; A",
      "pie",
      "journey",
    ]);

    await m.rerenderMermaidBlocks(container, { isDark: false });
    expect(ids(container)).toEqual(["qm-mmd-4", "qm-mmd-5", "qm-mmd-6"]);
    expect(container.querySelectorAll("pre").length).toBe(0);

    const second = book(block("graph LR"));
    await m.renderMermaidBlocks(second);
    expect(ids(second)).toEqual(["qm-mmd-7"]);
    expect(imports).toBe(1);
  });

  it("marks drawn diagrams and keeps the source unchanged, escaping undone exactly once", async () => {
    const m = await freshModule();
    const source = `graph TD\n  A["a < b & 'c'"] --> B`;
    const container = book(block(`graph TD\n  A["a &lt; b &amp; 'c'"] --&gt; B`));
    await m.renderMermaidBlocks(container);
    expect(mermaid.render).toHaveBeenCalledWith("qm-mmd-1", source);
    const wrap = container.querySelector("div.qm-mermaid-wrap");
    expect(wrap?.getAttribute("data-qm-rendered")).toBe("1");
    expect(wrap?.getAttribute("data-source")).toBe(source);
    expect(wrap?.querySelector("svg")).not.toBeNull();

    await m.rerenderMermaidBlocks(container, { isDark: false });
    expect(mermaid.render).toHaveBeenLastCalledWith("qm-mmd-2", source);
    expect(container.querySelector(".qm-mermaid-wrap")?.getAttribute("data-source")).toBe(source);
  });

  it("reuses a drawing of the same source and theme unless its id is still in the page", async () => {
    const m = await freshModule();
    const container = book(block("graph TD\n  A --> B") + block("graph TD\n  A --> B"));
    await m.renderMermaidBlocks(container);
    expect(ids(container)).toEqual(["qm-mmd-1", "qm-mmd-2"]);
    // The first block takes the kept drawing; the second may not share its id, so it is drawn.
    await m.rerenderMermaidBlocks(container);
    expect(ids(container)).toEqual(["qm-mmd-2", "qm-mmd-3"]);
    await m.rerenderMermaidBlocks(container, { isDark: false });
    expect(ids(container)).toEqual(["qm-mmd-4", "qm-mmd-5"]);
    await m.rerenderMermaidBlocks(container);
    expect(ids(container)).toEqual(["qm-mmd-3", "qm-mmd-6"]);
    expect(mermaid.render).toHaveBeenCalledTimes(6);
  });

  it("turns a failing diagram into an error block that a redraw leaves alone", async () => {
    const m = await freshModule();
    const container = book(block("bad &lt;diagram&gt;") + block("") + block("pie"));
    await m.renderMermaidBlocks(container);
    const errors = Array.from(container.querySelectorAll("pre.qm-mermaid-error"));
    const read = (e: Element) => [
      e.textContent,
      e.getAttribute("data-qm-rendered"),
      e.getAttribute("data-source"),
    ];
    expect(errors.map(read)).toEqual([
      ["Mermaid render error: Parse error on line 1\n\nbad <diagram>", "1", "bad <diagram>"],
      ["Mermaid render error: No diagram type detected matching given configuration\n\n", "1", ""],
    ]);
    // The attempts that failed still used up their numbers.
    expect(ids(container)).toEqual(["qm-mmd-3"]);

    await m.rerenderMermaidBlocks(container, { isDark: false });
    expect(container.querySelectorAll("pre.qm-mermaid-error")[0]?.textContent).toBe(
      errors[0]?.textContent,
    );
    expect(mermaid.render).toHaveBeenCalledTimes(4);
  });

  it.each([
    ["a thrown text", "boom", "boom"],
    ["an error without a message", new Error(""), "Error"],
    ["a record with a message", { message: "from the parser" }, "from the parser"],
  ])("writes %s into the error block", async (_name, thrown, text) => {
    const m = await freshModule();
    mermaid.render.mockRejectedValueOnce(thrown);
    const container = book(block("graph TD"));
    await m.renderMermaidBlocks(container);
    expect(container.textContent).toBe(`Mermaid render error: ${text}\n\ngraph TD`);
  });

  it("draws the redraw with the new theme's settings", async () => {
    const m = await freshModule();
    const container = book(block("graph TD"));
    await m.renderMermaidBlocks(container, { isDark: true });
    expect(container.querySelector("svg")?.getAttribute("data-theme")).toBe("dark");
    await m.rerenderMermaidBlocks(container, { isDark: false });
    expect(container.querySelector("svg")?.getAttribute("data-theme")).toBe("default");
    await m.rerenderMermaidBlocks(container);
    expect(container.querySelector("svg")?.getAttribute("data-theme")).toBe("dark");
  });

  it("leaves the sources in place when loading fails, and loads again on the next pass", async () => {
    let fail = true;
    const m = await freshModule(() => {
      if (fail) throw new Error("The diagram frame did not load Mermaid.");
      return mermaid;
    });
    const container = book(block("graph TD") + block("pie"));
    const before = container.innerHTML;
    await expect(m.renderMermaidBlocks(container)).rejects.toThrow();
    expect(container.innerHTML).toBe(before);

    fail = false;
    vi.resetModules();
    await m.renderMermaidBlocks(container);
    expect(ids(container)).toEqual(["qm-mmd-1", "qm-mmd-2"]);
  });

  // Holds Mermaid's renders until the test lets them go on.
  function holdRenders() {
    let release = () => {};
    mermaid.gate = new Promise<void>((resolve) => (release = resolve));
    const started = () => vi.waitUntil(() => mermaid.render.mock.calls.length > 0);
    return { release, started };
  }

  it("puts the drawings of a pass into the page together, when the last one is done", async () => {
    const m = await freshModule();
    const container = book(block("graph TD") + block("pie"));
    let release = () => {};
    mermaid.render.mockImplementationOnce(async (id: string) => ({
      svg: `<svg id="${id}"></svg>`,
    }));
    mermaid.gate = new Promise<void>((resolve) => (release = resolve));
    const pass = m.renderMermaidBlocks(container);
    await vi.waitUntil(() => mermaid.render.mock.calls.length === 2);
    expect(container.querySelectorAll("pre.mermaid")).toHaveLength(2);
    release();
    await pass;
    expect(ids(container)).toEqual(["qm-mmd-1", "qm-mmd-2"]);
  });

  it("puts the drawings in after the window's next frame, not with the last one's own work", async () => {
    const m = await freshModule();
    const container = book(block("graph TD"));
    const pendingAtFrameRequest: number[] = [];
    vi.stubGlobal("requestAnimationFrame", (next: FrameRequestCallback) => {
      pendingAtFrameRequest.push(container.querySelectorAll("pre.mermaid").length);
      setTimeout(() => next(0), 0);
      return 1;
    });
    try {
      await m.renderMermaidBlocks(container);
    } finally {
      vi.unstubAllGlobals();
    }
    expect(pendingAtFrameRequest).toEqual([1]);
    expect(ids(container)).toEqual(["qm-mmd-1"]);
  });

  it("puts a pass's drawings in through the caller's putIn, all at once", async () => {
    const m = await freshModule();
    const container = book(block("graph TD") + block("pie"));
    const pendingBefore: number[] = [];
    const putIn = vi.fn((change: () => void) => {
      pendingBefore.push(container.querySelectorAll("pre.mermaid").length);
      change();
    });
    await m.renderMermaidBlocks(container, { putIn });
    expect(pendingBefore).toEqual([2]);
    expect(ids(container)).toEqual(["qm-mmd-1", "qm-mmd-2"]);
  });

  it("leaves alone blocks that left the container while the pass was drawing", async () => {
    const m = await freshModule();
    const hold = holdRenders();
    const container = book(block("graph TD") + block("pie"));
    const pass = m.renderMermaidBlocks(container);
    await hold.started();
    container.innerHTML = block("journey");
    hold.release();
    await pass;
    expect(mermaid.render.mock.calls.map((call) => call[1])).toEqual(["graph TD"]);
    await m.renderMermaidBlocks(container);
    expect(ids(container)).toEqual(["qm-mmd-2"]);
  });

  it("ends a theme switch made during a pass with every diagram in the new theme", async () => {
    const m = await freshModule();
    const hold = holdRenders();
    const container = book(block("graph TD") + block("pie") + block("journey"));
    const first = m.renderMermaidBlocks(container, { isDark: true });
    await hold.started();
    const redraw = m.rerenderMermaidBlocks(container, { isDark: false });
    hold.release();
    await Promise.all([first, redraw]);
    const svgs = Array.from(container.querySelectorAll("svg"));
    expect(svgs.map((svg) => svg.getAttribute("data-theme"))).toEqual([
      "default",
      "default",
      "default",
    ]);
    // The overtaken pass stopped after its diagram in progress; nothing was drawn twice over.
    expect(ids(container)).toEqual(["qm-mmd-2", "qm-mmd-3", "qm-mmd-4"]);
  });
});

describe("a diagram past the drawing budget", () => {
  const huge = `graph TD\n${Array.from({ length: 6_000 }, (_, i) => `n${i} --> n${i + 1}`).join("\n")}`;

  it("stays its source with a button that draws it, and it alone, on demand", async () => {
    const m = await freshModule();
    const container = book(block(huge) + block("pie"));
    await m.renderMermaidBlocks(container);
    expect(mermaid.render.mock.calls.map((call) => call[1])).toEqual(["pie"]);
    const button = container.querySelector<HTMLButtonElement>("button.qm-mermaid-draw");
    expect(button?.textContent).toBe(m.DRAW_LABEL);
    expect(container.querySelector("pre.mermaid")?.textContent).toBe(huge);
    // A later pass leaves it held, with one button.
    await m.renderMermaidBlocks(container);
    expect(container.querySelectorAll("button.qm-mermaid-draw")).toHaveLength(1);

    button?.click();
    await m.afterPasses(async () => {});
    expect(mermaid.render.mock.calls.map((call) => call[1])).toEqual(["pie", huge]);
    expect(container.querySelector("button.qm-mermaid-draw")).toBeNull();
    expect(ids(container)).toHaveLength(2);
  });
});

describe("mermaidConfig", () => {
  it("holds the exact settings of both themes", async () => {
    const m = await freshModule();
    const common = {
      startOnLoad: false,
      securityLevel: "strict",
      fontFamily: "inherit",
      flowchart: { htmlLabels: true, curve: "basis" },
    };
    expect(m.mermaidConfig(true)).toEqual({
      ...common,
      theme: "dark",
      themeVariables: {
        background: "#212121",
        primaryColor: "#2f2f2f",
        primaryTextColor: "#ececec",
        primaryBorderColor: "#505050",
        lineColor: "#9aa0a6",
        secondaryColor: "#1e3a8a",
        tertiaryColor: "#171717",
      },
    });
    expect(m.mermaidConfig(false)).toEqual({
      ...common,
      theme: "default",
      themeVariables: { background: "#ffffff" },
    });
    const api = fakeMermaid();
    m.configureMermaid(api as never, false);
    expect(api.initialize).toHaveBeenCalledWith(m.mermaidConfig(false));
  });
});
