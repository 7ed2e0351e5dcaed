import { mount } from "@vue/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import NavDropdown from "../../src/components/NavDropdown.vue";

function mountDropdown(props: { align?: string; closeOnInner?: boolean } = {}) {
  return mount(NavDropdown, {
    props,
    slots: { toggle: "<b>T</b>", default: '<button class="entry">entry</button>' },
    attachTo: document.body,
  });
}

type Wrapper = ReturnType<typeof mountDropdown>;
const isOpen = (w: Wrapper) => w.find(".qm-dd-menu").exists();

function press(target: EventTarget) {
  target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
}
function key(name: string) {
  document.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
}

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

describe("NavDropdown", () => {
  it("opens and closes from its trigger, with the open class and the aligned menu", async () => {
    const w = mountDropdown({ align: "start" });
    expect(w.classes()).toEqual(["qm-dd"]);
    expect(w.find("button.qm-dd-trigger").attributes("type")).toBe("button");
    expect(w.find(".qm-dd-trigger b").text()).toBe("T");
    expect(isOpen(w)).toBe(false);

    await w.find(".qm-dd-trigger").trigger("click");
    expect(w.classes()).toContain("open");
    expect(w.find(".qm-dd-menu").classes()).toEqual(["qm-dd-menu", "qm-dd-menu-start"]);
    expect(w.find(".qm-dd-menu .entry").exists()).toBe(true);

    await w.find(".qm-dd-trigger").trigger("click");
    expect(isOpen(w)).toBe(false);
    expect(w.classes()).not.toContain("open");
  });

  it("aligns to the end by default", async () => {
    const w = mountDropdown();
    await w.find(".qm-dd-trigger").trigger("click");
    expect(w.find(".qm-dd-menu").classes()).toContain("qm-dd-menu-end");
  });

  it("closes on a press outside, not on a press on the trigger or in the menu", async () => {
    const outside = document.createElement("p");
    document.body.append(outside);
    const w = mountDropdown();
    await w.find(".qm-dd-trigger").trigger("click");

    press(w.find(".qm-dd-trigger b").element);
    press(w.find(".qm-dd-menu .entry").element);
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(true);

    press(outside);
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(false);
  });

  it("closes on Escape only, and Escape with the menu closed changes nothing", async () => {
    const w = mountDropdown();
    key("Escape");
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(false);

    await w.find(".qm-dd-trigger").trigger("click");
    key("Enter");
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(true);
    key("Escape");
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(false);
  });

  it.each([
    [true, false],
    [false, true],
  ])("with closeOnInner %s a click in the menu leaves it open: %s", async (closeOnInner, open) => {
    const w = mountDropdown({ closeOnInner });
    await w.find(".qm-dd-trigger").trigger("click");
    await w.find(".qm-dd-menu .entry").trigger("click");
    expect(isOpen(w)).toBe(open);
  });

  it("exposes open() and close()", async () => {
    const w = mountDropdown();
    (w.vm as unknown as { open(): void }).open();
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(true);
    (w.vm as unknown as { close(): void }).close();
    await w.vm.$nextTick();
    expect(isOpen(w)).toBe(false);
  });

  it.each([
    ["on close", (w: Wrapper) => w.find(".qm-dd-trigger").trigger("click")],
    ["on tear-down while open", (w: Wrapper) => w.unmount()],
  ])("removes both document listeners %s", async (_name, end) => {
    const added = vi.spyOn(document, "addEventListener");
    const removed = vi.spyOn(document, "removeEventListener");
    const w = mountDropdown();
    expect(added).not.toHaveBeenCalled();
    await w.find(".qm-dd-trigger").trigger("click");
    const listeners = added.mock.calls.map(([type, fn]) => [type, fn]);
    expect(listeners.map(([type]) => type).sort()).toEqual(["keydown", "mousedown"]);

    await end(w);
    for (const [type, fn] of listeners) expect(removed).toHaveBeenCalledWith(type, fn);
  });
});
