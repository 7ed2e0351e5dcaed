// Typesets the formulas that parsing marked (see markdown-math.ts) with KaTeX, loaded with its
// stylesheet and fonts (from the page's own files) when the first formula shows. A formula KaTeX
// cannot read shows its source in the error colour; nothing is thrown.
import { afterNextFrame } from "../util/next-frame";

type Katex = typeof import("katex").default;

/** Typesetting goes on for this long, in milliseconds, before the window gets a frame. */
const FRAME_AFTER_MS = 50;

let loading: Promise<Katex> | null = null;

/** KaTeX and its stylesheet, loaded once. */
export function loadKatex(): Promise<Katex> {
  loading ??= Promise.all([import("katex"), import("katex/dist/katex.min.css")]).then(
    ([module]) => module.default,
  );
  return loading;
}

const PENDING = "[data-qm-math]:not([data-qm-math-done])";

/** Typesets every formula under `root` that is not typeset yet. */
export async function typesetMath(root: ParentNode | null | undefined): Promise<void> {
  if (!root?.querySelector(PENDING)) return;
  const katex = await loadKatex();
  let since = performance.now();
  for (const element of root.querySelectorAll<HTMLElement>(PENDING)) {
    // A whole book's formulas (as printing typesets them) would hold the window in one task.
    if (performance.now() - since > FRAME_AFTER_MS) {
      await afterNextFrame();
      since = performance.now();
    }
    const tex = element.textContent ?? "";
    const displayMode = element.dataset.qmMath === "display";
    // Find and copy read a formula as its source, as the file's HTML has it.
    element.setAttribute("data-source", tex);
    try {
      element.innerHTML = katex.renderToString(tex, {
        displayMode,
        throwOnError: false,
        errorColor: "var(--qm-err)",
        output: "htmlAndMathml",
      });
    } catch {
      // KaTeX reports what it cannot read in its output; anything else leaves the source.
      element.classList.add("qm-math-error");
    }
    element.setAttribute("data-qm-math-done", "");
  }
}
