import { beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport } from "../../src/api/bridge";
import { FakeTransport } from "../../src/api/fake-transport";
import { createApi, detectPlatform, installApi } from "../../src/api/native";
import type { FolderResult } from "../../src/api/types";

const folderResult: FolderResult = {
  folder: "/books/guide",
  files: [{ name: "a.md", path: "/books/guide/a.md", content: "# A" }],
  warnings: ["w"],
};

let fake: FakeTransport;
beforeEach(() => {
  fake = new FakeTransport();
  setTransport(fake);
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("reading methods never reject", () => {
  it("selectFolder flattens a successful read beside ok", async () => {
    fake.services.pick_folder = () => "/books/guide";
    fake.commands.md_read_folder = () => folderResult;
    const result = await createApi().selectFolder();
    expect(result).toEqual({ ok: true, ...folderResult });
    expect(Object.keys(result)).toEqual(["ok", "folder", "files", "warnings"]);
    expect(fake.calls).toEqual([
      {
        kind: "service",
        name: "pick_folder",
        args: { title: "Markdown フォルダを選択", start: "" },
      },
      { kind: "command", name: "md_read_folder", args: { folder: "/books/guide" } },
    ]);
  });

  it.each([null, ""])("selectFolder cancelled (picker gives %j) calls no command", async (path) => {
    fake.services.pick_folder = () => path;
    expect(await createApi().selectFolder()).toEqual({ ok: false, canceled: true });
    expect(fake.calls.filter((call) => call.kind === "command")).toEqual([]);
  });

  it("a picker failure becomes the failure record", async () => {
    fake.services.pick_folder = () => {
      throw new Error("dialog broke");
    };
    expect(await createApi().selectFolder()).toEqual({ ok: false, error: "dialog broke" });
  });

  it("a reader's error text reaches the record unchanged", async () => {
    fake.services.pick_folder = () => "/gone";
    fake.commands.md_read_folder = () => {
      throw "フォルダが見つかりません";
    };
    expect(await createApi().selectFolder()).toEqual({
      ok: false,
      error: "フォルダが見つかりません",
    });
    expect(await createApi().readFolder("/gone")).toEqual({
      ok: false,
      error: "フォルダが見つかりません",
    });
  });

  it("readManual calls md_read_manual without arguments", async () => {
    fake.commands.md_read_manual = () => ({ ...folderResult, folder: "docs" });
    expect(await createApi().readManual()).toEqual({ ok: true, ...folderResult, folder: "docs" });
    fake.commands.md_read_manual = () => {
      throw new Error("取扱説明書が見つかりません");
    };
    expect(await createApi().readManual()).toEqual({
      ok: false,
      error: "取扱説明書が見つかりません",
    });
    expect(fake.callsOf("md_read_manual")[0]?.args).toEqual({});
  });
});

describe("passing methods", () => {
  it("send their commands and pass results through", async () => {
    fake.commands = {
      db_get_settings: () => ({ darkMode: false }),
      db_save_settings: (args) => args.patch,
      app_exe_dir: () => "/opt/quillmere",
      app_docs_dir: () => "/opt/quillmere/docs",
      app_quit: () => null,
    };
    const api = createApi();
    expect(await api.getSettings()).toEqual({ darkMode: false });
    expect(await api.saveSettings({ theme: "" })).toEqual({ theme: "" });
    expect(await api.appExeDir()).toBe("/opt/quillmere");
    expect(await api.appDocsDir()).toBe("/opt/quillmere/docs");
    expect(await api.quit()).toBeUndefined();
    expect(fake.callsOf("db_save_settings")[0]?.args).toEqual({ patch: { theme: "" } });
  });

  it.each([
    ["getSettings", "db_get_settings"],
    ["appExeDir", "app_exe_dir"],
    ["appDocsDir", "app_docs_dir"],
    ["quit", "app_quit"],
  ] as const)("%s rejects with the error text of %s", async (method, command) => {
    fake.commands[command] = () => {
      throw "実行ファイルの場所を特定できません";
    };
    await expect(createApi()[method]()).rejects.toBe("実行ファイルの場所を特定できません");
  });

  it("saveSettings rejects with the error text of an Error rejection", async () => {
    fake.commands.db_save_settings = () => {
      throw new Error("設定を保存できません: disk full");
    };
    await expect(createApi().saveSettings({})).rejects.toBe("設定を保存できません: disk full");
  });
});

describe("exportPdf", () => {
  it("opens the print dialog and still reports a cancelled export", async () => {
    expect(await createApi().exportPdf()).toEqual({ ok: false, canceled: true, fallback: "print" });
    expect(fake.printCount).toBe(1);
  });
});

describe("openExternal", () => {
  it.each([
    ["https://example.com/a", true],
    ["HTTPS://EXAMPLE.COM", true],
    ["Http://example.com", true],
    ["mailto:someone@example.com", false],
    ["./other.md", false],
    ["ftp://example.com", false],
    [" https://example.com", false],
    [42, false],
    [undefined, false],
  ])("%j opened: %s", async (url, opened) => {
    fake.services.open_url = () => null;
    expect(createApi().openExternal(url)).toBeUndefined();
    await flush();
    expect(fake.callsOf("open_url").map((call) => call.args)).toEqual(opened ? [{ url }] : []);
  });

  it("swallows a failure of the browser", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    fake.services.open_url = () => {
      throw "Operation not supported";
    };
    createApi().openExternal("https://example.com");
    await flush();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});

describe("onMenu", () => {
  it("calls the handler without the payload until unsubscribed", async () => {
    const handler = vi.fn();
    const stop = createApi().onMenu("menu:reload", handler);
    await flush();
    fake.emit("menu:reload", { some: "payload" });
    fake.emit("menu:print");
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler.mock.calls[0]).toEqual([]);
    stop();
    fake.emit("menu:reload");
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("an unsubscribe before the subscription is confirmed still ends it", async () => {
    const handler = vi.fn();
    createApi().onMenu("menu:reload", handler)();
    await flush();
    fake.emit("menu:reload");
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("installation", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15) AppleWebKit", "darwin"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120", "win32"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mac and Windows", "darwin"],
  ])("platform of %j is %s", (ua, platform) => {
    expect(detectPlatform(ua)).toBe(platform);
  });

  it("defines api and appInfo as properties that cannot be reassigned", () => {
    const win = { navigator: { userAgent: "Windows" } } as unknown as Window;
    expect(installApi(win)).toBe(true);
    expect(win.appInfo).toEqual({ platform: "win32", versions: {} });
    expect(typeof win.api.selectFolder).toBe("function");
    const before = win.api;
    expect(() => {
      (win as { api: unknown }).api = {};
    }).toThrow(TypeError);
    expect(win.api).toBe(before);
  });

  it("leaves an existing api alone and defines no appInfo", () => {
    const existing = { mine: true };
    const win = { api: existing, navigator: { userAgent: "Mac" } } as unknown as Window;
    expect(installApi(win)).toBe(false);
    expect(win.api).toBe(existing);
    expect("appInfo" in win).toBe(false);
  });

  it("does nothing without a window", () => {
    expect(installApi(null)).toBe(false);
  });
});
