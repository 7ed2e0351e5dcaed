import { beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport } from "../../src/api/bridge";
import { FakeTransport } from "../../src/api/fake-transport";
import { createApi } from "../../src/api/native";
import type { MarkdownFile } from "../../src/api/types";
import {
  LOAD_FAILED,
  MANUAL_FAILED,
  MANUAL_LABEL,
  createBookFlows,
  type RenderFiles,
} from "../../src/app/book-flows";
import type { RenderedFile } from "../../src/render/types";
import { createUiStore, type UiStore } from "../../src/store";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function markdown(...names: string[]): MarkdownFile[] {
  return names.map((name) => ({ name, path: `/x/${name}`, content: `# ${name}` }));
}

function folder(path: string, names: string[], warnings: string[] = []) {
  return { folder: path, files: markdown(...names), warnings };
}

/** Renders at once, reporting progress the way the batch renderer does. */
const quickRender: RenderFiles = async (files, onProgress) => {
  const rendered = files.map((file): RenderedFile => ({
    ...file,
    slug: file.name.toLowerCase(),
    fileId: `${file.name.toLowerCase()}--__file__`,
    html: "",
    headings: [],
  }));
  for (let done = 5; done < files.length; done += 5) onProgress?.(done, files.length);
  onProgress?.(files.length, files.length);
  return rendered;
};

let shell: FakeTransport;
let store: UiStore;
let render: ReturnType<typeof vi.fn<RenderFiles>>;

function flows() {
  return createBookFlows({
    store,
    api: createApi,
    renderFiles: render,
    print: () => shell.print(),
  });
}

function shown() {
  return {
    folder: store.book.folder,
    names: store.book.files.map((file) => file.name),
    warnings: store.book.warnings,
    error: store.book.error,
    activeId: store.book.activeId,
    loading: store.book.loading,
  };
}

beforeEach(() => {
  shell = new FakeTransport({ db_save_settings: () => null });
  setTransport(shell);
  store = createUiStore(createApi, () => document.createElement("html"));
  render = vi.fn<RenderFiles>(quickRender);
});

describe("openFolder", () => {
  it("shows the chosen folder, records it and saves every setting once", async () => {
    shell.services.pick_folder = () => "/books/guide";
    shell.commands.md_read_folder = ({ folder: path }) =>
      folder(String(path), ["a.md", "b.md"], ["w1"]);
    await flows().openFolder();
    expect(shown()).toEqual({
      folder: "/books/guide",
      names: ["a.md", "b.md"],
      warnings: ["w1"],
      error: "",
      activeId: "a.md--__file__",
      loading: false,
    });
    expect(store.settings).toMatchObject({ lastFolder: "/books/guide", hasOpenedFolder: true });
    const saves = shell.callsOf("db_save_settings");
    expect(saves).toHaveLength(1);
    expect(Object.keys(saves[0]!.args.patch as object)).toHaveLength(17);
  });

  it("replaces the files once, after rendering, and counts the progress up to the total", async () => {
    const names = Array.from({ length: 12 }, (_, i) => `f${i}.md`);
    shell.services.pick_folder = () => "/big";
    shell.commands.md_read_folder = () => folder("/big", names);
    store.book.files = await quickRender(markdown("old.md"));
    const seen: Array<[number, number, string[]]> = [];
    render.mockImplementation((files, onProgress) =>
      quickRender(files, (done, total) => {
        onProgress?.(done, total);
        const { progress } = store.book;
        seen.push([progress.done, progress.total, store.book.files.map((file) => file.name)]);
      }),
    );
    await flows().openFolder();
    expect(seen).toEqual([
      [5, 12, ["old.md"]],
      [10, 12, ["old.md"]],
      [12, 12, ["old.md"]],
    ]);
    expect(store.book.files.map((file) => file.name)).toEqual(names);
    expect(store.book.progress).toEqual({ done: 12, total: 12 });
  });

  it.each([
    ["picks a folder without waiting for it", "openFolder", ["prepare", "pick", "read", "ready"]],
    ["reloads once it is ready", "reloadFolder", ["prepare", "ready", "read"]],
    ["reopens once it is ready", "reopenFolder", ["prepare", "ready", "read"]],
    ["reads the manual once it is ready", "openManual", ["prepare", "ready", "manual"]],
    ["goes on when it fails to get ready", "reloadFolder", ["prepare", "read"]],
  ] as const)("lets the renderer get ready first, and %s", async (_case, flow, expected) => {
    const order: string[] = [];
    shell.services.pick_folder = () => (order.push("pick"), "/books/guide");
    shell.commands.md_read_folder = () => (order.push("read"), folder("/books/guide", ["a.md"]));
    shell.commands.md_read_manual = () => (order.push("manual"), folder("docs", ["a.md"]));
    store.settings.lastFolder = "/books/guide";
    const fails = !(expected as readonly string[]).includes("ready");
    const flows = createBookFlows({
      store,
      api: createApi,
      renderFiles: render,
      prepareRendering: () => {
        order.push("prepare");
        return new Promise<void>((resolve, reject) =>
          setTimeout(
            () => (fails ? reject(new Error("no worker")) : (order.push("ready"), resolve())),
            20,
          ),
        );
      },
      print: () => shell.print(),
    });
    await (flow === "reopenFolder" ? flows.reopenFolder("/books/guide") : flows[flow]());
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(order).toEqual(expected);
  });

  it("clears an earlier error when the picker is cancelled, and changes nothing else", async () => {
    shell.services.pick_folder = () => null;
    store.book.error = "before";
    await flows().openFolder();
    expect(store.book.error).toBe("");
    expect(shell.callsOf("md_read_folder")).toEqual([]);
    expect(shell.callsOf("db_save_settings")).toEqual([]);
    expect(store.book.loading).toBe(false);
  });

  it.each([
    ["the reader's own message", "フォルダが見つかりません", "フォルダが見つかりません"],
    ["the fixed text for an empty message", "", LOAD_FAILED],
  ])("keeps the shown book and shows %s on failure", async (_case, thrown, banner) => {
    shell.services.pick_folder = () => "/first";
    shell.commands.md_read_folder = () => folder("/first", ["a.md"], ["kept"]);
    const run = flows();
    await run.openFolder();
    shell.services.pick_folder = () => "/broken";
    shell.commands.md_read_folder = () => {
      throw thrown;
    };
    await run.openFolder();
    expect(shown()).toMatchObject({
      folder: "/first",
      names: ["a.md"],
      warnings: ["kept"],
      error: banner,
      loading: false,
    });
    expect(store.settings.lastFolder).toBe("/first");
  });

  it("ends the flow quietly when rendering fails", async () => {
    shell.services.pick_folder = () => "/x";
    shell.commands.md_read_folder = () => folder("/x", ["a.md"]);
    render.mockRejectedValue(new Error("boom"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await flows().openFolder();
    expect(shown()).toMatchObject({ names: [], error: "", loading: false });
    expect(shell.callsOf("db_save_settings")).toEqual([]);
  });
});

describe("openPath", () => {
  it("shows the folder, puts it first among the recent ones and saves once", async () => {
    store.settings.recentFolders = ["/old", "/books/guide"];
    shell.commands.md_read_folder = ({ folder: path }) => folder(String(path), ["a.md"]);
    expect(await flows().openPath("/books/guide")).toBe(true);
    expect(shown()).toMatchObject({ folder: "/books/guide", names: ["a.md"], error: "" });
    expect(store.settings).toMatchObject({
      lastFolder: "/books/guide",
      hasOpenedFolder: true,
      recentFolders: ["/books/guide", "/old"],
    });
    expect(shell.callsOf("db_save_settings")).toHaveLength(1);
  });

  it("shows a failure in the banner, keeps the shown book and remembers nothing", async () => {
    shell.commands.md_read_folder = ({ folder: path }) => {
      if (path === "/missing") throw "フォルダを読み込めません: No such file or directory";
      return folder(String(path), ["a.md"]);
    };
    const run = flows();
    await run.openPath("/books");
    expect(await run.openPath("/missing")).toBe(false);
    expect(shown()).toMatchObject({
      folder: "/books",
      error: "フォルダを読み込めません: No such file or directory",
      loading: false,
    });
    expect(store.settings.recentFolders).toEqual(["/books"]);
  });

  it("opens the picker in the shown folder, and at home while the manual is shown", async () => {
    shell.commands.md_read_folder = ({ folder: path }) => folder(String(path), ["a.md"]);
    shell.commands.md_read_manual = () => folder("/opt/docs", ["01.md"]);
    shell.services.pick_folder = () => null;
    const run = flows();
    await run.openPath("/books");
    await run.openFolder();
    await run.openManual();
    await run.openFolder();
    expect(
      shell.calls.filter((call) => call.name === "pick_folder").map((call) => call.args.start),
    ).toEqual(["/books", ""]);
  });
});

describe("reloadFolder", () => {
  it("re-reads the shown folder, then the last folder, and saves nothing", async () => {
    shell.commands.md_read_folder = ({ folder: path }) => folder(String(path), ["a.md"]);
    const run = flows();
    store.settings.lastFolder = "/last";
    await run.reloadFolder();
    expect(store.book.folder).toBe("/last");
    store.book.folder = "/shown";
    await run.reloadFolder();
    expect(shell.callsOf("md_read_folder").map((call) => call.args.folder)).toEqual([
      "/last",
      "/shown",
    ]);
    expect(shell.callsOf("db_save_settings")).toEqual([]);
  });

  it("opens the folder picker when nothing is shown and no folder was opened before", async () => {
    shell.services.pick_folder = () => null;
    await flows().reloadFolder();
    await flush();
    expect(shell.callsOf("pick_folder")).toHaveLength(1);
    expect(shell.callsOf("md_read_folder")).toEqual([]);
  });

  it("reads the manual again while the manual is shown", async () => {
    shell.commands.md_read_manual = () => folder("/opt/docs", ["manual.md"]);
    const run = flows();
    await run.openManual();
    await run.reloadFolder();
    expect(shell.callsOf("md_read_manual")).toHaveLength(2);
    expect(shell.callsOf("md_read_folder")).toEqual([]);
    expect(store.book.folder).toBe(MANUAL_LABEL);
  });
});

describe("openManual", () => {
  it("shows the manual under its label with its warnings, saving nothing", async () => {
    shell.commands.md_read_manual = () => folder("/opt/docs", ["01.md", "02.md"], ["w"]);
    await flows().openManual();
    expect(shown()).toMatchObject({
      folder: MANUAL_LABEL,
      names: ["01.md", "02.md"],
      warnings: ["w"],
    });
    expect(shell.callsOf("db_save_settings")).toEqual([]);
  });

  it("leaves an earlier error until it succeeds, and shows its own failure", async () => {
    const manual = deferred<unknown>();
    shell.commands.md_read_manual = () => manual.promise;
    store.book.error = "earlier";
    const run = flows().openManual();
    await flush();
    expect(store.book.error).toBe("earlier");
    manual.reject("");
    await run;
    expect(store.book.error).toBe(MANUAL_FAILED);
  });
});

describe("progress", () => {
  it.each([
    ["the folder picker is open", "openFolder"],
    ["the folder is read again", "reloadFolder"],
  ] as const)("shows no progress of the last book while %s", async (_case, flow) => {
    shell.commands.md_read_folder = () => folder("/x", ["a.md", "b.md"]);
    const run = flows();
    await run.reopenFolder("/x");
    expect(store.book.progress).toEqual({ done: 2, total: 2 });
    const answer = deferred<void>();
    shell.services.pick_folder = () => answer.promise.then(() => "/x");
    shell.commands.md_read_folder = () =>
      answer.promise.then(() => folder("/x", ["a.md", "b.md", "c.md"]));
    store.settings.lastFolder = "/x";
    const pending = run[flow]();
    await flush();
    // The progress line shows while loading and the total is above 0: here it must not.
    expect(store.book).toMatchObject({ loading: true, progress: { done: 0, total: 0 } });
    answer.resolve();
    await pending;
    expect(store.book.progress).toEqual({ done: 3, total: 3 });
  });
});

describe("overlapping flows", () => {
  it("never lets an older, slower read replace the book of a newer flow", async () => {
    const slowRead = deferred<unknown>();
    shell.commands.md_read_folder = () => slowRead.promise;
    shell.commands.md_read_manual = () => folder("/opt/docs", ["manual.md"]);
    store.settings.lastFolder = "/slow";
    const run = flows();
    const reload = run.reloadFolder();
    await run.openManual();
    expect(shown()).toMatchObject({ folder: MANUAL_LABEL, loading: true });
    slowRead.resolve(folder("/slow", ["slow.md"]));
    await reload;
    expect(shown()).toMatchObject({
      folder: MANUAL_LABEL,
      names: ["manual.md"],
      loading: false,
    });
  });

  it("drops an older render that finishes last, and its progress", async () => {
    const slowRender = deferred<RenderedFile[]>();
    let oldProgress: ((done: number, total: number) => void) | undefined;
    render.mockImplementationOnce((_files, onProgress) => {
      oldProgress = onProgress;
      return slowRender.promise;
    });
    shell.commands.md_read_folder = ({ folder: path }) =>
      folder(String(path), String(path) === "/old" ? ["old.md"] : ["new.md"]);
    const run = flows();
    store.settings.lastFolder = "/old";
    const older = run.reloadFolder();
    await flush();
    store.book.folder = "/new";
    await run.reloadFolder();
    oldProgress?.(7, 9);
    slowRender.resolve(await quickRender(markdown("old.md")));
    await older;
    expect(shown()).toMatchObject({ folder: "/new", names: ["new.md"], loading: false });
    expect(store.book.progress).toEqual({ done: 1, total: 1 });
  });

  it("shows no error of an older flow once a newer one has shown its book", async () => {
    const slowRead = deferred<unknown>();
    shell.commands.md_read_folder = () => slowRead.promise;
    shell.commands.md_read_manual = () => folder("/opt/docs", ["manual.md"]);
    store.settings.lastFolder = "/slow";
    const run = flows();
    const reload = run.reloadFolder();
    await run.openManual();
    slowRead.reject("gone");
    await reload;
    expect(store.book.error).toBe("");
  });

  it("still shows a running reload when a folder picker opened after it is cancelled", async () => {
    const slowRead = deferred<unknown>();
    shell.commands.md_read_folder = () => slowRead.promise;
    shell.services.pick_folder = () => null;
    store.settings.lastFolder = "/slow";
    const run = flows();
    const reload = run.reloadFolder();
    await run.openFolder();
    expect(store.book.loading).toBe(true);
    slowRead.resolve(folder("/slow", ["slow.md"]));
    await reload;
    expect(shown()).toMatchObject({ folder: "/slow", names: ["slow.md"], loading: false });
  });
});

describe("printBook", () => {
  it("opens the print dialog", () => {
    flows().printBook();
    expect(shell.printCount).toBe(1);
  });
});

describe("folders without Markdown", () => {
  it("keeps the sub-folders an empty folder names; opening one makes it the last folder", async () => {
    shell.commands.md_read_folder = ({ folder: path }) =>
      path === "/top"
        ? { folder: "/top", files: [], warnings: [], subfolders: ["docs", 7, "guide"] }
        : folder(String(path), ["a.md"]);
    store.settings.lastFolder = "/top";
    await flows().reopenFolder("/top");
    expect(store.book.subfolders).toEqual(["docs", "guide"]);

    await flows().openFolderAt("/top/docs");
    expect(shown()).toMatchObject({ folder: "/top/docs", names: ["a.md"], error: "" });
    expect(store.book.subfolders).toEqual([]);
    expect(store.settings.lastFolder).toBe("/top/docs");
    expect(shell.callsOf("db_save_settings")).toHaveLength(1);
  });
});
