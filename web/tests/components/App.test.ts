import { enableAutoUnmount, flushPromises, mount } from "@vue/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeTransport } from "../../src/api/fake-transport";
import App from "../../src/components/App.vue";
import { uiStore } from "../../src/store";
import { installFakeShell } from "./fake-shell";

enableAutoUnmount(afterEach);

// Where the book's view moves to; the mover itself is tested on its own.
const moves = vi.hoisted(() => [] as Array<[string, number | undefined]>);
vi.mock("../../src/view/book-mover", () => ({
  BookMover: class {
    moveTo(target: Element | string, options: { margin?: number } = {}) {
      moves.push([typeof target === "string" ? target : target.id, options.margin]);
    }
    stop() {}
  },
}));

vi.mock("../../src/diagrams/mermaid", () => ({
  renderMermaidBlocks: vi.fn(async () => {}),
  rerenderMermaidBlocks: vi.fn(async () => {}),
}));
vi.mock("../../src/diagrams/paper-diagrams", () => ({ drawPaperDiagrams: vi.fn(async () => {}) }));
// The update check reaches for the network; here it only has to be started.
vi.mock("../../src/api/update", () => ({ checkForUpdate: vi.fn(async () => "up-to-date") }));

const { checkForUpdate } = await import("../../src/api/update");

function folder(path: string, names: string[], warnings: string[] = []) {
  return {
    folder: path,
    files: names.map((name) => ({
      name,
      path: `${path}/${name}`,
      content: `# ${name}\n\n## Part`,
    })),
    warnings,
  };
}

let shell: FakeTransport;

/** Resolves when the page marks itself ready. */
function readyMark(): Promise<void> {
  return new Promise((resolve) => {
    const observer = new PerformanceObserver((list) => {
      if (list.getEntriesByName("qm-ready").length === 0) return;
      observer.disconnect();
      resolve();
    });
    observer.observe({ entryTypes: ["mark"] });
  });
}

async function mountApp(stored: Record<string, unknown> = {}) {
  shell.commands.db_get_settings = () => stored;
  performance.clearMarks("qm-ready");
  const ready = readyMark();
  const w = mount(App, { attachTo: document.body });
  // Start-up has run once the page marks itself ready: a reopened folder is in or has failed. Its
  // steps go a task at a time, so no number of flushes or fixed wait is enough on a busy machine.
  await ready;
  await flushPromises();
  return w;
}

// The page loads its render pipeline, a chunk of its own, when it mounts. Loaded here once, its
// one-time cost falls in no test's time: on a busy machine the first test waited for it as well.
beforeAll(() => import("../../src/render/render-files"));

beforeEach(() => {
  shell = installFakeShell();
  document.documentElement.className = "qm-dark";
  moves.length = 0;
  vi.mocked(checkForUpdate).mockClear();
});

afterEach(() => {
  document.body.innerHTML = "";
});

describe("App", () => {
  it("starts up: theme from the settings, silent check, last folder reopened without saving", async () => {
    shell.commands.md_read_folder = ({ folder: path }) =>
      folder(String(path), ["a.md", "b.md"], ["注意"]);
    const w = await mountApp({
      darkMode: false,
      hasOpenedFolder: true,
      lastFolder: "/books/guide/",
    });
    expect(document.documentElement.classList.contains("qm-light")).toBe(true);
    expect(vi.mocked(checkForUpdate).mock.calls).toEqual([[{ silent: true }]]);
    expect(w.find(".qm-header-folder").text()).toBe("guide");
    expect(w.find(".qm-header-folder").attributes("title")).toBe("/books/guide/");
    expect(w.find(".qm-sidebar-title-text").text()).toBe("guide");
    expect(w.findAll(".qm-nav-filename").map((name) => name.text())).toEqual(["a.md", "b.md"]);
    expect(w.findAll(".qm-banner-warn").map((banner) => banner.text())).toEqual(["注意"]);
    expect(w.find(".qm-progress").exists()).toBe(false);
    expect(uiStore.book.activeId).toBe("a--__file__");
    expect(shell.callsOf("db_save_settings")).toEqual([]);
  });

  it("stays empty and quiet when reopening the last folder fails", async () => {
    shell.commands.md_read_folder = () => {
      throw "フォルダが見つかりません";
    };
    const w = await mountApp({ hasOpenedFolder: true, lastFolder: "/gone" });
    expect(shell.callsOf("md_read_folder")).toHaveLength(1);
    expect(w.find(".qm-banner").exists()).toBe(false);
    expect(w.find(".qm-header-folder").exists()).toBe(false);
    expect(w.find(".qm-book-empty").exists()).toBe(true);
  });

  it("leaves the page as it was when the settings cannot be loaded", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    shell.commands.db_get_settings = () => {
      throw "unreadable";
    };
    mount(App, { attachTo: document.body });
    await flushPromises();
    expect(document.documentElement.className).toBe("qm-dark");
    expect(checkForUpdate).not.toHaveBeenCalled();
    shell.emit("menu:reload");
    await flushPromises();
    expect(shell.calls.map((call) => call.name)).toEqual(["db_get_settings"]);
  });

  it("shows a failed open in the error banner and clears it when the picker is cancelled", async () => {
    const w = await mountApp();
    shell.services.pick_folder = () => "/broken";
    shell.commands.md_read_folder = () => {
      throw "フォルダを読み込めません: /broken";
    };
    shell.emit("menu:open-folder");
    await flushPromises();
    const banner = w.find(".qm-banner-error");
    expect(banner.text()).toBe("フォルダを読み込めません: /broken");
    expect(banner.attributes()).toHaveProperty("data-no-print");
    shell.services.pick_folder = () => null;
    await w.find(".qm-empty button").trigger("click");
    await flushPromises();
    expect(w.find(".qm-banner-error").exists()).toBe(false);
  });

  it("runs each menu event's flow until torn down", async () => {
    shell.commands.md_read_manual = () => folder("/opt/docs", ["manual.md"]);
    const w = await mountApp();
    shell.emit("menu:manual");
    await flushPromises();
    expect(w.find(".qm-sidebar-title-text").text()).toBe("(取扱説明書)");
    expect(w.find(".qm-header-folder").text()).toBe("(取扱説明書)");
    shell.emit("menu:print");
    shell.emit("menu:check-update");
    await flushPromises();
    expect(shell.printCount).toBe(1);
    expect(vi.mocked(checkForUpdate).mock.calls.at(-1)).toEqual([{ silent: false }]);
    w.unmount();
    shell.emit("menu:manual");
    await flushPromises();
    expect(shell.callsOf("md_read_manual")).toHaveLength(1);
  });

  it("shows the progress line only while loading with files to render", async () => {
    const w = await mountApp();
    uiStore.book.loading = true;
    uiStore.book.progress = { done: 10, total: 42 };
    await w.vm.$nextTick();
    expect(w.find(".qm-progress").text()).toBe("パース中… 10 / 42");
    uiStore.book.progress = { done: 0, total: 0 };
    await w.vm.$nextTick();
    expect(w.find(".qm-progress").exists()).toBe(false);
  });

  it("jumps from the sidebar: marks the target, moves the book there and gives it the keys", async () => {
    shell.commands.md_read_folder = ({ folder: path }) => folder(String(path), ["1st.md"]);
    const w = await mountApp({ hasOpenedFolder: true, lastFolder: "/n" });
    const entry = w.findAll(".qm-nav-h button")[1]!;
    (entry.element as HTMLElement).focus();
    await entry.trigger("click");
    expect(uiStore.book.activeId).toBe("1st--part");
    expect(moves.map(([id]) => id)).toEqual(["1st--part"]);
    expect(document.activeElement?.classList.contains("qm-book")).toBe(true);
  });

  it.each([
    ["the stored place of the same folder", "/n", [["b--part", -40]]],
    ["nothing for another folder's place", "/other", []],
  ])("reopens the last folder at %s", async (_case, placeFolder, expected) => {
    shell.commands.md_read_folder = ({ folder: path }) => folder(String(path), ["a.md", "b.md"]);
    await mountApp({
      hasOpenedFolder: true,
      lastFolder: "/n",
      lastPlace: { folder: placeFolder, id: "b--part", offset: -40 },
    });
    expect(moves).toEqual(expected);
  });

  it("gives the book the keys at start and from the skip button", async () => {
    const w = await mountApp();
    const book = w.find(".qm-book").element;
    expect(document.activeElement).toBe(book);
    (w.find(".qm-skip").element as HTMLElement).focus();
    await w.find(".qm-skip").trigger("click");
    expect(document.activeElement).toBe(book);
  });

  it("follows every dark-mode change on the document at once", async () => {
    await mountApp();
    uiStore.settings.darkMode = false;
    await flushPromises();
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(document.body.classList.contains("qm-hljs-light")).toBe(true);
    uiStore.settings.darkMode = true;
    await flushPromises();
    expect(document.documentElement.classList.contains("qm-dark")).toBe(true);
  });

  it("opens the font dialog from the settings menu and closes it", async () => {
    const w = await mountApp();
    uiStore.modals.font = true;
    await w.vm.$nextTick();
    expect(w.find(".qm-modal").exists()).toBe(true);
    await w.find(".qm-modal-foot .qm-btn-primary").trigger("click");
    expect(uiStore.modals.font).toBe(false);
  });
});
