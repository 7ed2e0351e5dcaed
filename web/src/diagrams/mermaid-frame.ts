// Mermaid draws in a frame of its own. While drawing a diagram it puts a scratch copy of it into
// the document, with a stylesheet that holds @keyframes, and takes it out again; WebKit answers
// each of the two with a restyle and relayout of the whole document, which in a page holding a
// long file is costly for every diagram. In the frame's small document the same
// steps cost next to nothing; only the finished SVG markup goes into the book.
//
// Text is measured in the frame, so the frame must style it as the host page would have: before
// every drawing pass it takes over the host's stylesheets, the attributes of its root and body
// (theme classes, font settings) and the width of its window.
import type { Mermaid } from "mermaid";

/** The frame's page among the page files. */
const FRAME_PAGE = "diagram-frame.html";

/** The frame's window once its script has run: it leaves Mermaid's API here. */
export interface MermaidFrameWindow extends Window {
  qmMermaid?: Mermaid;
}

let frame: HTMLIFrameElement | undefined;
const mirroredSheets = new WeakMap<Document, CSSStyleSheet[]>();

function copyAttributes(from: Element, to: Element): void {
  for (const name of to.getAttributeNames()) {
    if (!from.hasAttribute(name)) to.removeAttribute(name);
  }
  for (const { name, value } of Array.from(from.attributes)) {
    if (to.getAttribute(name) !== value) to.setAttribute(name, value);
  }
}

function headSheets(doc: Document): CSSStyleSheet[] {
  const owners = doc.head.querySelectorAll<HTMLStyleElement | HTMLLinkElement>(
    "style, link[rel~='stylesheet']",
  );
  return Array.from(owners, (owner) => owner.sheet).filter(
    (sheet): sheet is CSSStyleSheet => sheet !== null,
  );
}

/**
 * Gives `to` the stylesheets of `from`'s head, as text of their own, and the attributes of
 * `from`'s root and body. Stylesheets are copied again only when the host's set has changed.
 */
export function mirrorStyles(from: Document, to: Document): void {
  copyAttributes(from.documentElement, to.documentElement);
  copyAttributes(from.body, to.body);
  // Only the head's sheets: the drawn diagrams' own stylesheets in the book are not wanted here.
  const sheets = headSheets(from);
  const last = mirroredSheets.get(to);
  if (last && last.length === sheets.length && last.every((sheet, i) => sheet === sheets[i])) {
    return;
  }
  to.head.querySelector("style[data-qm-mirrored]")?.remove();
  const copy = to.createElement("style");
  copy.setAttribute("data-qm-mirrored", "");
  copy.textContent = sheets
    .map((sheet) => Array.from(sheet.cssRules, (rule) => rule.cssText).join("\n"))
    .join("\n");
  to.head.append(copy);
  mirroredSheets.set(to, sheets);
}

/** Puts the invisible frame into the host page and resolves to the Mermaid API loaded in it. */
export async function openMermaidFrame(
  host: Document = document,
  page = FRAME_PAGE,
): Promise<Mermaid> {
  const element = host.createElement("iframe");
  element.className = "qm-mermaid-frame";
  element.tabIndex = -1;
  element.setAttribute("aria-hidden", "true");
  element.setAttribute("data-no-print", "");
  const loaded = new Promise<void>((resolve) => {
    element.addEventListener("load", () => resolve(), { once: true });
  });
  element.src = page;
  host.body.append(element);
  await loaded;
  const mermaid = (element.contentWindow as MermaidFrameWindow | null)?.qmMermaid;
  if (!mermaid) {
    element.remove();
    throw new Error("The diagram frame did not load Mermaid.");
  }
  frame = element;
  return mermaid;
}

/** Makes the frame style and size text as the host page does now; call before drawing. */
export function syncMermaidFrame(host: Document = document): void {
  const doc = frame?.contentDocument;
  if (!frame || !doc) return;
  mirrorStyles(host, doc);
  // Some diagrams (Gantt charts) take their width from the frame, which takes the host window's.
  // The window's size, unlike an element's, can be read without making the engine first bring the
  // host page's layout up to date, which with a whole book in the page (printing) would be a
  // layout of the whole book after each diagram went in.
  const view = host.defaultView;
  if (view) {
    frame.style.width = `${view.innerWidth}px`;
    frame.style.height = `${view.innerHeight}px`;
  }
}
