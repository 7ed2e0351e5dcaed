import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in for Mermaid: draws an SVG naming the theme and the source, fails for sources that
// start with "bad"; `gate` holds the render that is running.
function fakeMermaid() {
  let theme = "";
  const api = {
    gate: Promise.resolve(),
    initialize: vi.fn((config: { theme?: string }) => {
      theme = config.theme ?? "";
    }),
    render: vi.fn(async (id: string, source: string) => {
      const svg = `<svg id="${id}" data-theme="${theme}"><style>@keyframes dash{}</style><desc>${source}</desc></svg>`;
      await api.gate;
      if (source.startsWith("bad")) throw new Error("Parse error on line 1");
      return { svg };
    }),
  };
  return api;
}

let mermaid: ReturnType<typeof fakeMermaid>;

async function modules() {
  vi.resetModules();
  vi.doMock("../../src/diagrams/mermaid-frame", () => ({
    openMermaidFrame: async () => mermaid,
    syncMermaidFrame: () => {},
  }));
  return {
    screen: await import("../../src/diagrams/mermaid"),
    paper: await import("../../src/diagrams/paper-diagrams"),
  };
}

const source = (text: string) =>
  `<pre class="mermaid qm-mermaid" data-qm-mermaid="1">${text}</pre>`;
const drawnDark = (text: string) =>
  `<div class="qm-mermaid-wrap" data-qm-rendered="1" data-source="${text}"><svg data-theme="dark"></svg></div>`;

function book(html: string): HTMLElement {
  const container = document.createElement("div");
  container.innerHTML = html;
  document.body.append(container);
  return container;
}

/** Each block of the book, with the theme and source of the drawing for paper after it. */
function blocks(container: Element): string[] {
  return Array.from(container.children).map((element) => {
    if (!element.classList.contains("qm-mermaid-paper")) return element.className;
    const svg = element.shadowRoot?.querySelector("svg");
    return `paper ${svg?.getAttribute("data-theme")} ${svg?.querySelector("desc")?.textContent}`;
  });
}

beforeEach(() => {
  mermaid = fakeMermaid();
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 0));
});

afterEach(() => {
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
  vi.doUnmock("../../src/diagrams/mermaid-frame");
});

describe("drawPaperDiagrams", () => {
  const html =
    source("graph A") +
    drawnDark("graph B") +
    '<pre class="qm-mermaid-error" data-qm-rendered="1">error</pre>' +
    source("bad graph");

  it.each([
    [
      "dark: every diagram, drawn or not, gets a light drawing after it",
      true,
      ["mermaid qm-mermaid", "paper default graph A", "qm-mermaid-wrap", "paper default graph B"],
    ],
    [
      "light: only the diagrams not drawn yet do",
      false,
      ["mermaid qm-mermaid", "paper default graph A", "qm-mermaid-wrap"],
    ],
  ])("%s; one Mermaid cannot draw prints as shown", async (_case, isDark, expected) => {
    const { paper } = await modules();
    const container = book(html);
    const told: string[] = [];
    await paper.drawPaperDiagrams(container, {
      isDark,
      progress: (done, total) => told.push(`${done}/${total}`),
    });
    expect(blocks(container)).toEqual([...expected, "qm-mermaid-error", "mermaid qm-mermaid"]);
    // The failing diagram counts as done too: the line reaches its end.
    const total = isDark ? 3 : 2;
    expect(told).toEqual(Array.from({ length: total + 1 }, (_t, k) => `${k}/${total}`));
    // Drawn again, nothing more is added.
    await paper.drawPaperDiagrams(container, { isDark });
    expect(blocks(container)).toEqual([...expected, "qm-mermaid-error", "mermaid qm-mermaid"]);
  });

  it("keeps each drawing's stylesheet inside its own shadow root, one drawing per source", async () => {
    const { paper } = await modules();
    const container = book(source("graph A") + source("graph A"));
    await paper.drawPaperDiagrams(container, { isDark: true });
    expect(blocks(container)).toEqual([
      "mermaid qm-mermaid",
      "paper default graph A",
      "mermaid qm-mermaid",
      "paper default graph A",
    ]);
    expect(document.querySelectorAll("style, svg")).toHaveLength(0);
    expect(mermaid.render).toHaveBeenCalledTimes(1);
  });

  it("waits for a screen drawing under way, and leaves it in the screen's theme", async () => {
    const { paper, screen } = await modules();
    const container = book(source("graph A"));
    let open = (): void => {};
    mermaid.gate = new Promise((resolve) => (open = resolve));
    const onScreen = screen.renderMermaidBlocks(container, { isDark: true });
    const onPaper = paper.drawPaperDiagrams(container, { isDark: true });
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(blocks(container)).toEqual(["mermaid qm-mermaid"]);
    open();
    await Promise.all([onScreen, onPaper]);
    expect(blocks(container)).toEqual(["qm-mermaid-wrap", "paper default graph A"]);
    expect(container.querySelector(".qm-mermaid-wrap svg")?.getAttribute("data-theme")).toBe(
      "dark",
    );
  });
});
