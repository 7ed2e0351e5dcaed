import { describe, expect, it } from "vitest";
import {
  LINE_PX,
  keyMove,
  keyTarget,
  type KeyMove,
  type KeyTarget,
} from "../../src/view/book-keys";

const press = (
  key: string,
  mods: Partial<Record<"shift" | "ctrl" | "alt" | "meta", boolean>> = {},
) => ({
  key,
  shiftKey: !!mods.shift,
  ctrlKey: !!mods.ctrl,
  altKey: !!mods.alt,
  metaKey: !!mods.meta,
});

describe("keyMove", () => {
  // A view 800 px high: a page step keeps 7/8 of it in sight.
  it.each<[string, ReturnType<typeof press>, KeyTarget, KeyMove]>([
    ["Home anywhere but a field", press("Home"), "book", { kind: "start" }],
    ["End from the sidebar", press("End"), "control", { kind: "end" }],
    ["Ctrl+End", press("End", { ctrl: true }), "elsewhere", { kind: "end" }],
    ["PageDown with the focus nowhere", press("PageDown"), "elsewhere", { kind: "by", px: 700 }],
    ["PageUp on a sidebar button", press("PageUp"), "control", { kind: "by", px: -700 }],
    ["Space with the focus nowhere", press(" "), "elsewhere", { kind: "by", px: 700 }],
    ["Shift+Space", press(" ", { shift: true }), "elsewhere", { kind: "by", px: -700 }],
    ["ArrowDown", press("ArrowDown"), "control", { kind: "by", px: LINE_PX }],
    ["ArrowUp", press("ArrowUp"), "elsewhere", { kind: "by", px: -LINE_PX }],
    ["PageDown inside the book (the engine scrolls)", press("PageDown"), "book", { kind: "none" }],
    ["Space on a button (it presses it)", press(" "), "control", { kind: "none" }],
    ["any key in a text field", press("End"), "editable", { kind: "none" }],
    ["Shift+End (extends a selection)", press("End", { shift: true }), "book", { kind: "none" }],
    ["Alt+Home", press("Home", { alt: true }), "book", { kind: "none" }],
    ["Ctrl+PageDown", press("PageDown", { ctrl: true }), "elsewhere", { kind: "none" }],
    ["a letter", press("a"), "elsewhere", { kind: "none" }],
  ])("%s", (_case, key, target, move) => {
    expect(keyMove(key, target, 800)).toEqual(move);
  });
});

describe("keyTarget", () => {
  document.body.innerHTML = `
    <aside><button id="entry">a</button><input id="field"></aside>
    <div id="book" tabindex="0"><p id="text">t</p><a id="link" href="#x">x</a></div>
    <div contenteditable id="editor">e</div><span id="plain">p</span>`;
  const book = document.getElementById("book");
  it.each<[string, KeyTarget]>([
    ["entry", "control"],
    ["field", "editable"],
    ["editor", "editable"],
    ["book", "book"],
    ["text", "book"],
    ["link", "book"],
    ["plain", "elsewhere"],
  ])("#%s is %s", (id, target) => {
    expect(keyTarget(document.getElementById(id), book)).toBe(target);
  });

  it("counts the page's body and no element as elsewhere", () => {
    expect(keyTarget(document.body, book)).toBe("elsewhere");
    expect(keyTarget(null, book)).toBe("elsewhere");
  });
});
