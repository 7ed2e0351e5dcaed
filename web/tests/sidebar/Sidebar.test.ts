import { enableAutoUnmount, mount } from "@vue/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import Sidebar from "../../src/sidebar/Sidebar.vue";
import { ICON_PATHS } from "../../src/components/icon-paths";
import type { NavEntry } from "../../src/render/types";
import { FIRST_ROWS, ROWS_PER_FRAME } from "../../src/sidebar/nav-rows";

enableAutoUnmount(afterEach);

function entry(id: string, headings: Array<[string, number]> = []): NavEntry {
  return {
    id: `${id}--__file__`,
    name: `${id}.md`,
    headings: headings.map(([slug, level]) => ({ id: `${id}--${slug}`, text: slug, level })),
  };
}

const guide = entry("guide", [
  ["intro", 1],
  ["setup", 2],
  ["detail", 3],
]);
const notes = entry("notes", [["todo", 1]]);

function mountSidebar(nav: NavEntry[], activeId = "") {
  return mount(Sidebar, { props: { nav, activeId, folderName: "guide" } });
}

type Wrapper = ReturnType<typeof mountSidebar>;
const headingTexts = (w: Wrapper) => w.findAll(".qm-nav-h").map((item) => item.text());
const toggle = (w: Wrapper) => w.find(".qm-toc-toggle");
const toggleState = (w: Wrapper) => [
  toggle(w).attributes("title"),
  toggle(w).attributes("aria-label"),
  toggle(w).find("path").attributes("d"),
];

describe("Sidebar", () => {
  it("shows a single file's headings at once, with a class per level", () => {
    const w = mountSidebar([guide]);
    expect(headingTexts(w)).toEqual(["intro", "setup", "detail"]);
    expect(w.findAll(".qm-nav-h").map((item) => item.classes())).toEqual([
      ["qm-nav-h", "qm-nav-h1"],
      ["qm-nav-h", "qm-nav-h2"],
      ["qm-nav-h", "qm-nav-h3"],
    ]);
  });

  it("shows only the file names of a book of several files", () => {
    const w = mountSidebar([guide, notes]);
    expect(w.findAll(".qm-nav-filename").map((name) => name.text())).toEqual([
      "guide.md",
      "notes.md",
    ]);
    expect(w.find(".qm-nav-headings").exists()).toBe(false);
    expect(w.findAll(".qm-nav-caret.collapsed")).toHaveLength(2);
  });

  it("labels fold-all by whether everything is folded, and flips every entry", async () => {
    const w = mountSidebar([guide, notes]);
    expect(toggleState(w)).toEqual(["すべて展開", "すべて展開", ICON_PATHS["chevron-down"]]);
    await w.findAll(".qm-nav-caret")[1]!.trigger("click");
    expect(toggleState(w)).toEqual(["すべてたたむ", "すべてたたむ", ICON_PATHS["chevron-right"]]);
    await toggle(w).trigger("click");
    expect(w.find(".qm-nav-headings").exists()).toBe(false);
    await toggle(w).trigger("click");
    expect(headingTexts(w)).toEqual(["intro", "setup", "detail", "todo"]);
  });

  it("unfolds and jumps on a file name, but only unfolds on its caret", async () => {
    const w = mountSidebar([guide, notes]);
    await w.findAll(".qm-nav-filebtn")[1]!.trigger("click");
    expect(w.emitted("jump")).toEqual([["notes--__file__"]]);
    expect(headingTexts(w)).toEqual(["todo"]);
    await w.findAll(".qm-nav-caret")[0]!.trigger("click");
    expect(w.emitted("jump")).toHaveLength(1);
    expect(headingTexts(w)).toEqual(["intro", "setup", "detail", "todo"]);
    await w.findAll(".qm-nav-h button")[1]!.trigger("click");
    expect(w.emitted("jump")?.[1]).toEqual(["guide--setup"]);
  });

  it("marks the active entry, and an active heading only once its file is unfolded", async () => {
    const w = mountSidebar([guide, notes], "guide--setup");
    expect(w.findAll(".active")).toHaveLength(0);
    await w.findAll(".qm-nav-caret")[0]!.trigger("click");
    expect(w.findAll(".active").map((item) => item.text())).toEqual(["setup"]);
    await w.setProps({ activeId: "notes--__file__" });
    expect(w.findAll(".active").map((item) => item.text())).toEqual(["notes.md"]);
  });

  it("folds from scratch for every new list, also one with the same entries", async () => {
    const w = mountSidebar([guide, notes]);
    await toggle(w).trigger("click");
    expect(headingTexts(w)).toHaveLength(4);
    await w.setProps({ nav: [{ ...guide }, { ...notes }] });
    expect(headingTexts(w)).toEqual([]);
    await w.setProps({ nav: [guide] });
    expect(headingTexts(w)).toEqual(["intro", "setup", "detail"]);
  });

  it("shows a big book's first rows with it and the rest after the next frames", async () => {
    vi.useFakeTimers();
    try {
      const files = (prefix: string) =>
        Array.from({ length: 40 }, (_unused, index) => entry(`${prefix}${index}`, [["h", 1]]));
      const book = files("a");
      const w = mountSidebar([]);
      await w.setProps({ nav: book });
      const names = () => w.findAll(".qm-nav-filename").map((name) => name.text());
      expect(names()).toEqual(book.slice(0, FIRST_ROWS).map((file) => file.name));
      await vi.runAllTimersAsync();
      expect(names()).toEqual(book.map((file) => file.name));

      // A reload of the same files keeps its rows; other files start again from the first rows.
      await w.setProps({ nav: book.map((file) => ({ ...file })) });
      expect(names()).toHaveLength(40);
      await w.setProps({ nav: files("b") });
      expect(names()).toHaveLength(FIRST_ROWS);

      // Unfolding every file adds its headings a share at a time, in order (a file and its
      // heading make two rows).
      await vi.runAllTimersAsync();
      await toggle(w).trigger("click");
      const half = (40 + ROWS_PER_FRAME) / 2;
      expect([names().length, headingTexts(w).length]).toEqual([half, half]);
      await vi.runAllTimersAsync();
      expect(headingTexts(w)).toHaveLength(40);
    } finally {
      vi.useRealTimers();
    }
  });

  it("offers to open a folder when there is no book", async () => {
    const w = mount(Sidebar);
    expect(w.find(".qm-sidebar-title-text").text()).toBe("Quillmere");
    expect(w.find(".qm-toc-toggle").exists()).toBe(false);
    expect(w.find(".qm-empty p").text()).toBe("フォルダ未読み込み");
    const button = w.find(".qm-empty button");
    expect(button.text()).toBe("フォルダを開く");
    await button.trigger("click");
    expect(w.emitted("open-folder")).toHaveLength(1);
  });

  it("says that a folder it shows holds no Markdown file", () => {
    const w = mount(Sidebar, { props: { folderName: "project" } });
    expect(w.find(".qm-empty p").text()).toBe("Markdown ファイルなし");
    expect(w.find(".qm-empty button").text()).toBe("フォルダを開く");
  });

  it("shows the folder name in its title", () => {
    const w = mount(Sidebar, { props: { folderName: "(取扱説明書)" } });
    expect(w.find(".qm-sidebar-title-text").text()).toBe("(取扱説明書)");
  });
});

describe("Sidebar texts", () => {
  it("shows headings as the book shows them and a metadata title for a file without any", async () => {
    const file: NavEntry = {
      id: "a--__file__",
      name: "a.md",
      headings: [
        { id: "a--x", text: "Install **now**", level: 1, label: "Install now" },
        { id: "a--y", text: "Plain", level: 2 },
      ],
    };
    const titled: NavEntry = { id: "b--__file__", name: "b.md", headings: [], title: "使い方" };
    const w = mountSidebar([file, titled]);
    const names = w.findAll(".qm-nav-filebtn");
    expect(names.map((name) => name.find(".qm-nav-filename").text())).toEqual(["a.md", "使い方"]);
    expect(names[1]?.attributes("title")).toBe("b.md");
    await names[0]?.trigger("click");
    expect(headingTexts(w)).toEqual(["Install now", "Plain"]);
    expect(w.find(".qm-nav-h button").attributes("title")).toBe("Install now");
  });
});
