// Draws the book's "mermaid" source blocks as SVG diagrams, and draws them again after a theme switch.
//
// Mermaid is heavy, so it is loaded the first time a diagram has to be drawn; a book without
// diagrams never loads it. It runs in a frame of its own (see mermaid-frame.ts) and loads each
// diagram kind (and KaTeX) on demand.
import type { Mermaid, MermaidConfig } from "mermaid";
import { openMermaidFrame, syncMermaidFrame } from "./mermaid-frame";
import { withinDiagramBudget } from "./diagram-budget";
import { afterNextFrame } from "../util/next-frame";
import { screenFirst } from "./view-order";
import { measureStage } from "../util/stage-clock";
import { TextCache } from "../util/text-cache";

let loading: Promise<Mermaid> | undefined;
// Every drawing attempt takes a new number, for the whole life of the page: Mermaid scopes its
// styles to the SVG's id, so a reused id would let one diagram's styles leak into another.
let counter = 0;

/** Loads Mermaid on first use and returns the same API on every later call. */
export function loadMermaid(): Promise<Mermaid> {
  // A failed load is forgotten, so the next pass tries again.
  loading ??= openMermaidFrame().catch((error: unknown) => {
    loading = undefined;
    throw error;
  });
  return loading;
}

/** The settings Mermaid is initialised with for the dark or the light theme. */
export function mermaidConfig(dark: boolean): MermaidConfig {
  return {
    startOnLoad: false,
    theme: dark ? "dark" : "default",
    securityLevel: "strict",
    fontFamily: "inherit",
    flowchart: { htmlLabels: true, curve: "basis" },
    // The dark values follow the page's dark palette: background, raised surfaces, text, sidebar.
    themeVariables: dark
      ? {
          background: "#212121",
          primaryColor: "#2f2f2f",
          primaryTextColor: "#ececec",
          primaryBorderColor: "#505050",
          lineColor: "#9aa0a6",
          secondaryColor: "#1e3a8a",
          tertiaryColor: "#171717",
        }
      : { background: "#ffffff" },
  };
}

/** Initialises Mermaid with the settings of the dark or the light theme. */
export function configureMermaid(mermaid: Mermaid, dark: boolean): void {
  mermaid.initialize(mermaidConfig(dark));
}

export interface MermaidOptions {
  isDark?: boolean;
  /** Runs the putting in of a pass's drawings (a view keeps its reader's place around it). */
  putIn?: (change: () => void) => void;
}

function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  // Mermaid's errors come from the frame's window, whose Error is not this window's.
  if (error && typeof error === "object" && "message" in error && error.message) {
    return String(error.message);
  }
  return String(error);
}

/**
 * Drawn diagrams by theme and source. The view takes far files out of the page and puts them back
 * when the reader returns, and a diagram is then drawn again; a large one takes Mermaid a good
 * part of a second. A drawing is reused only while no element of the page, and no other diagram
 * of the same pass, carries its id.
 */
const drawings = new TextCache(8_000_000);

/**
 * The SVG markup of `source` drawn in the dark or light theme, from the cache where no element of
 * the page and no other drawing of the pass (`taken`) carries its id.
 */
export async function drawing(
  mermaid: Mermaid,
  source: string,
  dark: boolean,
  taken: Set<string>,
): Promise<string> {
  const key = `${dark ? "dark" : "light"}\n${source}`;
  const cached = drawings.get(key);
  const cachedId = cached === undefined ? null : /^<svg[^>]*?\sid="([^"]+)"/.exec(cached)?.[1];
  if (
    cached !== undefined &&
    cachedId &&
    !taken.has(cachedId) &&
    !document.getElementById(cachedId)
  ) {
    taken.add(cachedId);
    return cached;
  }
  counter += 1;
  const started = performance.now();
  const id = `qm-mmd-${counter}`;
  // Drawings of this pass are not in the page yet; a second block with the same source must not
  // take one of them.
  taken.add(id);
  const { svg } = await mermaid.render(id, source);
  measureStage("diagram", performance.now() - started);
  drawings.set(key, svg);
  return svg;
}

/** The drawn diagram, or the error block, that is to take the source block's place. */
async function drawBlock(
  mermaid: Mermaid,
  block: Element,
  dark: boolean,
  taken: Set<string>,
): Promise<HTMLElement> {
  // textContent undoes the HTML escaping of the rendered page, so Mermaid sees the source as written.
  const source = block.textContent ?? "";
  let replacement: HTMLElement;
  try {
    const svg = await drawing(mermaid, source, dark, taken);
    replacement = document.createElement("div");
    replacement.className = "qm-mermaid-wrap";
    replacement.setAttribute("data-qm-rendered", "1");
    replacement.setAttribute("data-source", source);
    replacement.innerHTML = svg;
  } catch (error) {
    replacement = document.createElement("pre");
    replacement.className = "qm-mermaid-error";
    replacement.setAttribute("data-qm-rendered", "1");
    // Find and copy read a diagram as its source, whether it was drawn or not.
    replacement.setAttribute("data-source", source);
    replacement.textContent = `Mermaid render error: ${errorText(error)}\n\n${source}`;
  }
  return replacement;
}

// Passes run one after another. Mermaid's settings are global, so a redraw in the other theme
// that overlapped a running pass would leave some diagrams drawn in the old theme. A pass that a
// newer one for the same container has overtaken stops after its current diagram: the newer pass
// finds the rest still pending and draws them with the current theme.
let queue: Promise<unknown> = Promise.resolve();
let passCount = 0;
const latestPass = new WeakMap<Element, number>();

/** Runs `pass` once the passes queued before it have ended. */
export function afterPasses(pass: () => Promise<void>): Promise<void> {
  const run = queue.then(pass);
  queue = run.catch(() => undefined);
  return run;
}

function schedule(
  container: Element,
  pass: (isCurrent: () => boolean) => Promise<void>,
): Promise<void> {
  const number = ++passCount;
  latestPass.set(container, number);
  return afterPasses(() => pass(() => latestPass.get(container) === number));
}

/** Sources of diagrams past the budget that the reader asked to draw, for the page's life. */
const asked = new Set<string>();

/** The label of the button that draws a diagram past the budget. */
export const DRAW_LABEL = "図を描画する";

/**
 * Leaves a diagram past the budget as its source, with a button before it that draws it (and,
 * for the page's life, every diagram of the same source) when pressed.
 */
function holdBlock(block: Element, container: Element, options: MermaidOptions): void {
  block.setAttribute("data-qm-held", "1");
  if (block.previousElementSibling?.classList.contains("qm-mermaid-draw")) return;
  const button = document.createElement("button");
  button.type = "button";
  button.className = "qm-btn qm-mermaid-draw";
  button.setAttribute("data-no-print", "");
  button.textContent = DRAW_LABEL;
  button.addEventListener("click", () => {
    asked.add(block.textContent ?? "");
    block.removeAttribute("data-qm-held");
    button.remove();
    void renderMermaidBlocks(container, options);
  });
  block.before(button);
}

async function drawPending(
  container: Element,
  options: MermaidOptions,
  isCurrent: () => boolean,
): Promise<void> {
  if (!isCurrent()) return;
  const pending = Array.from(container.querySelectorAll("pre.mermaid")).filter((block) => {
    if (block.getAttribute("data-qm-rendered") === "1") return false;
    const source = block.textContent ?? "";
    if (asked.has(source) || withinDiagramBudget(source)) return true;
    holdBlock(block, container, options);
    return false;
  });
  if (pending.length === 0) return;
  // If loading fails, this rejects before any block is touched; the sources stay in place and the
  // next pass tries to load again.
  const mermaid = await loadMermaid();
  syncMermaidFrame();
  configureMermaid(mermaid, options.isDark ?? true);
  // The drawings go into the page together when the pass ends. Every drawn diagram brings a
  // stylesheet with @keyframes, for which WebKit restyles and lays out the whole page, and
  // Mermaid's next measurement in the frame waits for that: put in one at a time, each diagram
  // cost a restyle of everything the page held (twenty seconds with a whole big book in it).
  let drawn: [Element, HTMLElement][] = [];
  const taken = new Set<string>();
  const putInDrawn = async (): Promise<void> => {
    // The restyle that the drawings cause waits for the window's next frame: in the same task as
    // the last diagram's own work, the two together held the window longer than either alone.
    if (drawn.length > 0) await afterNextFrame();
    const batch = drawn;
    drawn = [];
    // A block that another pass replaced meanwhile has no parent; replaceWith then does nothing.
    const putIn = (): void =>
      batch.forEach(([block, replacement]) => block.replaceWith(replacement));
    if (options.putIn && batch.length > 0) options.putIn(putIn);
    else putIn();
  };
  // The diagrams on screen are drawn and put in first; the window draws a frame between two
  // diagrams, so that a book of hundreds of them (a theme switch redraws them all) never holds it
  // for longer than one diagram takes.
  const { order, shown } = screenFirst(pending);
  try {
    for (const [index, block] of order.entries()) {
      if (!isCurrent()) return;
      // A block that left the container meanwhile belongs to a book that is no longer shown.
      if (!container.contains(block)) continue;
      if (index > 0 && index === shown) await putInDrawn();
      else if (index > 0) await afterNextFrame();
      if (!isCurrent()) return;
      if (!container.contains(block)) continue;
      drawn.push([block, await drawBlock(mermaid, block, options.isDark ?? true, taken)]);
    }
  } finally {
    await putInDrawn();
  }
}

/** Draws every pending diagram inside the container, one after another in document order. */
export function renderMermaidBlocks(
  container: Element | null | undefined,
  options: MermaidOptions = {},
): Promise<void> {
  if (!container) return Promise.resolve();
  return schedule(container, (isCurrent) => drawPending(container, options, isCurrent));
}

/** Turns drawn diagrams back into source blocks and draws them again with the given theme. */
export function rerenderMermaidBlocks(
  container: Element | null | undefined,
  options: MermaidOptions = {},
): Promise<void> {
  if (!container) return Promise.resolve();
  return schedule(container, async (isCurrent) => {
    // Always done, even when overtaken: a newer plain pass only draws pending blocks.
    for (const drawn of Array.from(container.querySelectorAll(".qm-mermaid-wrap[data-source]"))) {
      const block = document.createElement("pre");
      block.className = "mermaid qm-mermaid";
      block.textContent = drawn.getAttribute("data-source") ?? "";
      drawn.replaceWith(block);
    }
    await drawPending(container, options, isCurrent);
  });
}
