// Paper is white whatever the screen's theme. So for printing, each diagram that the screen does
// not show in the light palette gets a drawing of its own in that palette, put in after its
// source block or its dark drawing: the print stylesheet shows it in their place, and the screen
// never does. Nothing has to be drawn back after printing, however long the printing goes on
// after the print call (a print to a file goes on alone) and whether or not the dialog is
// cancelled.
//
// Each drawing sits in a shadow root of its own. A drawing brings its stylesheet, and for a new
// stylesheet in the document the engine works out again what it applies to across everything
// the page holds, which with the whole book in it is costly for every drawing (more so where the
// sheet holds @keyframes, as Mermaid's do); in a shadow root it looks no further than the drawing.
import { afterPasses, configureMermaid, drawing, loadMermaid } from "./mermaid";
import { syncMermaidFrame } from "./mermaid-frame";
import { afterNextFrame } from "../util/next-frame";

/** The class of a drawing made for paper. */
export const PAPER_DRAWING = "qm-mermaid-paper";

/** Drawing goes on for this long, in milliseconds, before the window gets a frame. */
const FRAME_AFTER_MS = 50;

/** What the book's stylesheet does for the drawings it can reach. */
const PAPER_STYLE = "<style>svg { max-width: 100%; height: auto; }</style>";

/** The source blocks, and with `isDark` the drawings too, that have no drawing for paper yet. */
function needingPaper(container: Element, isDark: boolean): Element[] {
  const selector = isDark ? "pre.mermaid, .qm-mermaid-wrap[data-source]" : "pre.mermaid";
  return Array.from(container.querySelectorAll(selector)).filter(
    (block) =>
      !(block.matches("pre") && block.getAttribute("data-qm-rendered") === "1") &&
      !block.nextElementSibling?.classList.contains(PAPER_DRAWING),
  );
}

const sourceOf = (block: Element): string =>
  (block.matches("pre") ? block.textContent : block.getAttribute("data-source")) ?? "";

/**
 * Draws, in the light palette, every diagram of `container` that the screen shows otherwise (its
 * theme is dark: `isDark`) or not yet, for paper only, telling `progress` how many of how many
 * are done. A diagram Mermaid cannot draw prints as it is shown.
 */
export function drawPaperDiagrams(
  container: Element | null | undefined,
  options: { isDark: boolean; progress?: (done: number, total: number) => void },
): Promise<void> {
  if (!container) return Promise.resolve();
  return afterPasses(async () => {
    const blocks = needingPaper(container, options.isDark);
    if (blocks.length === 0) return;
    const mermaid = await loadMermaid();
    syncMermaidFrame();
    configureMermaid(mermaid, false);
    const drawn: [Element, HTMLElement][] = [];
    let since = performance.now();
    options.progress?.(0, blocks.length);
    for (const [index, block] of blocks.entries()) {
      // Mermaid hands back each drawing without a task of its own between them: the window gets
      // a frame between drawings that together have taken long.
      if (performance.now() - since > FRAME_AFTER_MS) {
        await afterNextFrame();
        since = performance.now();
      }
      try {
        // In a shadow root of its own a drawing's ids need not be unique in the page: blocks
        // with the same source share one drawing.
        const svg = await drawing(mermaid, sourceOf(block), false, new Set());
        const paper = document.createElement("div");
        paper.className = PAPER_DRAWING;
        paper.attachShadow({ mode: "open" }).innerHTML = PAPER_STYLE + svg;
        drawn.push([block, paper]);
      } catch {
        // Mermaid's own error text is on screen where the reader can see it.
      }
      options.progress?.(index + 1, blocks.length);
    }
    if (drawn.length === 0) return;
    // As with the screen's drawings: the restyle they cause waits for the window's next frame.
    await afterNextFrame();
    for (const [block, paper] of drawn) if (block.isConnected) block.after(paper);
  });
}
