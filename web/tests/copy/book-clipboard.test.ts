import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBookClipboard } from "../../src/copy/book-clipboard";
import { BookText } from "../../src/find/book-text";

const FILES = [
  '<h1 id="a">Alpha</h1>\n<div class="qm-code-wrap"><div class="qm-code-lang">sh</div>' +
    '<pre class="qm-pre"><code class="hljs">echo "a &amp; b"\n  ls</code></pre></div>\n',
  "<h1>Beta</h1>\n<p>far file</p>\n",
].map((html) => ({ html }));

let clipboard: Record<string, string>;
let stop: () => void;

/** Runs the copy command as the engine does: enabled by a selection or a handled "beforecopy". */
function engineCopy(target: Element = document.body): boolean {
  const before = new Event("beforecopy", { bubbles: true, cancelable: true });
  const handled = !target.dispatchEvent(before);
  const selection = document.getSelection() as Selection;
  if (!handled && selection.isCollapsed) return false;
  const data: Record<string, string> = {};
  const copy = new Event("copy", { bubbles: true, cancelable: true });
  Object.defineProperty(copy, "clipboardData", {
    value: { setData: (type: string, value: string) => (data[type] = value) },
  });
  clipboard = target.dispatchEvent(copy) ? { "engine:text/plain": selection.toString() } : data;
  return true;
}

function selectText(element: Element): void {
  const range = document.createRange();
  range.selectNodeContents(element);
  document.getSelection()?.removeAllRanges();
  document.getSelection()?.addRange(range);
}

beforeEach(() => {
  clipboard = {};
  document.body.innerHTML =
    '<aside class="qm-sidebar">Files</aside><input class="qm-find-input" value="query">' +
    '<div class="qm-book"><article class="qm-book-inner">' +
    `<section class="qm-file">${FILES[0]?.html}</section>` +
    '<section class="qm-file" data-qm-empty style="height: 900px"></section></article></div>';
  document.execCommand = (command: string) => command === "copy" && engineCopy();
  const text = new BookText(FILES);
  stop = installBookClipboard(document, {
    element: () => document.querySelector<HTMLElement>(".qm-book"),
    text: () => text,
  });
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

describe("Select All", () => {
  it("selects the book alone when the engine selects everything", () => {
    const event = new Event("selectstart", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    const range = document.getSelection()?.getRangeAt(0) as Range;
    expect(range.startContainer).toBe(document.querySelector(".qm-book-inner"));
    expect(range.toString()).not.toContain("Files");
  });

  it("leaves a text field's own selection alone", () => {
    const event = new Event("selectstart", { bubbles: true, cancelable: true });
    document.querySelector(".qm-find-input")?.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("copy", () => {
  it("copies the whole book's text when everything is selected, far files included", () => {
    document.body.dispatchEvent(new Event("selectstart", { bubbles: true, cancelable: true }));
    expect(engineCopy()).toBe(true);
    expect(clipboard).toEqual({
      "text/plain": 'Alpha\necho "a & b"\n  ls\n\nBeta\nfar file',
    });
  });

  it("gives plain text only for a selection outside the book", () => {
    selectText(document.querySelector(".qm-sidebar") as Element);
    engineCopy();
    expect(clipboard).toEqual({ "text/plain": "Files" });
  });

  it("leaves a copy from a text field to the engine", () => {
    selectText(document.querySelector(".qm-sidebar") as Element);
    engineCopy(document.querySelector(".qm-find-input") as Element);
    expect(clipboard).toEqual({ "engine:text/plain": "Files" });
  });
});

describe("code copy buttons", () => {
  it("copy their box's code exactly, and say so for a moment", () => {
    vi.useFakeTimers();
    const button = document.querySelector<HTMLButtonElement>(".qm-code-wrap > .qm-code-copy");
    button?.click();
    expect(clipboard).toEqual({ "text/plain": 'echo "a & b"\n  ls' });
    expect(button?.textContent).toBe("コピーしました");
    vi.advanceTimersByTime(2000);
    expect(button?.textContent).toBe("コピー");
  });

  it("go into boxes as they come into the page, one each", async () => {
    const section = document.querySelectorAll(".qm-file")[1] as HTMLElement;
    section.innerHTML = `${FILES[0]?.html}${FILES[0]?.html}`;
    await Promise.resolve();
    const boxes = Array.from(section.querySelectorAll(".qm-code-wrap"));
    expect(boxes.map((box) => box.querySelectorAll(".qm-code-copy").length)).toEqual([1, 1]);
    expect(boxes[0]?.firstElementChild?.getAttribute("data-no-print")).toBe("");
  });
});
