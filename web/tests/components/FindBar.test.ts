import { enableAutoUnmount, flushPromises, mount } from "@vue/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import FindBar from "../../src/components/FindBar.vue";
import type { BookView } from "../../src/find/find-in-page";
import { renderFile } from "../../src/render/render-files";

enableAutoUnmount(afterEach);

// jsdom lays nothing out: every match is in the view, near its top.
Range.prototype.getBoundingClientRect = () => new DOMRect(0, 50, 50, 20);

const files = [
  { name: "a.md", content: "# A\n\nThe ｸｲﾙﾒｱ viewer.\n" },
  { name: "b.md", content: "# B\n\nFar away: クイルメア.\n" },
].map((file) => renderFile({ ...file, path: `/b/${file.name}` }));

describe("FindBar", () => {
  it("opens keeping the text in place, counts as the reader types, steps with Enter into a far file, and closes with Escape", async () => {
    const book = document.createElement("div");
    book.className = "qm-book";
    book.tabIndex = 0;
    book.innerHTML = `<article class="qm-book-inner"><section class="qm-file">${files[0]?.html}</section><section class="qm-file" data-qm-empty></section></article>`;
    // The bar, while open, sits above the book and moves its top edge down.
    const top = () => (document.querySelector(".qm-find") ? 40 : 0);
    book.getBoundingClientRect = () => new DOMRect(0, top(), 800, 600);
    let scrolled = 100;
    Object.defineProperty(book, "scrollTop", {
      get: () => scrolled,
      set: (value: number) => (scrolled = value),
    });
    document.body.append(book);
    const revealed: string[] = [];
    const view: BookView = {
      element: () => book,
      reveal: (fileIndex, locate) => {
        const section = book.querySelectorAll<HTMLElement>(".qm-file")[fileIndex] as HTMLElement;
        section.removeAttribute("data-qm-empty");
        section.innerHTML = files[fileIndex]?.html ?? "";
        revealed.push(String(locate(section)));
        return true;
      },
    };
    const bar = mount(FindBar, { props: { files, view }, attachTo: document.body });
    await bar.vm.open();
    const input = bar.get<HTMLInputElement>("input");
    expect(document.activeElement).toBe(input.element);
    // The text in view stays where it is on the screen.
    expect(scrolled).toBe(140);

    const label = () => bar.get(".qm-find-count").text();
    // Counting runs over tasks of its own, however busy the machine is.
    const counted = (said: string) =>
      vi.waitFor(() => expect(label()).toBe(said), { timeout: 20_000 });
    await input.setValue("くいるめあ");
    await input.trigger("input");
    await counted("見つかりません");
    await input.setValue("クイルメア");
    await input.trigger("input");
    await counted("1 / 2");
    await input.trigger("keydown", { key: "Enter" });
    await flushPromises();
    expect(label()).toBe("2 / 2");
    expect(revealed).toEqual(["クイルメア"]);

    await input.trigger("keydown", { key: "Escape" });
    await flushPromises();
    expect(bar.find(".qm-find").exists()).toBe(false);
    expect(document.activeElement).toBe(book);
    expect(scrolled).toBe(100);
  }, 30_000);
});
