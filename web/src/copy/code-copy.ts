// A copy button on each code box in the page. The boxes' markup is the book's (it is sanitised,
// cached and counted as the file's HTML), so the buttons go in when a box comes into the page;
// they are no part of the book's text (text-rules.ts) and are not printed.
import { CODE_COPY_CLASS } from "../find/text-rules";

const LABEL = "コピー";
const DONE_LABEL = "コピーしました";
const FAILED_LABEL = "コピーできません";
/** How long a button says how the copy went. */
const TOLD_MS = 1500;

function makeButton(document: Document): HTMLButtonElement {
  const button = document.createElement("button");
  button.type = "button";
  button.className = CODE_COPY_CLASS;
  button.setAttribute("data-no-print", "");
  button.title = "コードをコピー";
  button.textContent = LABEL;
  return button;
}

/** Puts a copy button into each code box under `root` that has none yet. */
export function addCopyButtons(root: ParentNode): void {
  for (const box of root.querySelectorAll(".qm-code-wrap")) {
    if (box.firstElementChild?.classList.contains(CODE_COPY_CLASS)) continue;
    box.prepend(makeButton(box.ownerDocument));
  }
}

/** The code of the box whose copy button is `button`, exactly as written; null when there is none. */
function codeOfButton(button: Element): string | null {
  const code = button.closest(".qm-code-wrap")?.querySelector("pre code, pre");
  return code ? (code.textContent ?? "") : null;
}

/**
 * Keeps code boxes under `container` furnished with copy buttons, and copies a box's code with
 * `write` (true when the clipboard took it) when its button is pressed. Returns the way to stop.
 */
export function followCodeBoxes(
  container: HTMLElement,
  write: (text: string) => boolean,
): () => void {
  const timers = new Map<Element, ReturnType<typeof setTimeout>>();
  const onClick = (event: MouseEvent): void => {
    const button =
      event.target instanceof Element ? event.target.closest(`.${CODE_COPY_CLASS}`) : null;
    const code = button ? codeOfButton(button) : null;
    if (!button || code === null) return;
    const copied = write(code);
    button.textContent = copied ? DONE_LABEL : FAILED_LABEL;
    button.toggleAttribute("data-copied", copied);
    clearTimeout(timers.get(button));
    timers.set(
      button,
      setTimeout(() => {
        timers.delete(button);
        button.textContent = LABEL;
        button.removeAttribute("data-copied");
      }, TOLD_MS),
    );
  };
  container.addEventListener("click", onClick);
  addCopyButtons(container);
  const observer =
    typeof MutationObserver === "undefined"
      ? null
      : new MutationObserver((records) => {
          const changed = new Set<Element>();
          for (const record of records) {
            for (const node of record.addedNodes) {
              if (node.nodeType === 1 && !(node as Element).classList.contains(CODE_COPY_CLASS))
                changed.add(record.target as Element);
            }
          }
          for (const element of changed) addCopyButtons(element);
          // The buttons just put in are no news.
          observer?.takeRecords();
        });
  observer?.observe(container, { childList: true, subtree: true });
  return () => {
    container.removeEventListener("click", onClick);
    observer?.disconnect();
    for (const timer of timers.values()) clearTimeout(timer);
  };
}
