import { beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport } from "../../src/api/bridge";
import { FakeTransport } from "../../src/api/fake-transport";
import { createApi } from "../../src/api/native";
import type { OpenRequest } from "../../src/api/desktop";
import { keptSettingsMessage, startUp, type StartupDeps } from "../../src/app/startup";
import { createUiStore } from "../../src/store";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const menuEvents = [
  "menu:open-folder",
  "menu:reload",
  "menu:print",
  "menu:manual",
  "menu:check-update",
  "menu:find",
];

let shell: FakeTransport;
let log: string[];

function start(stored: unknown, failure?: string, request: OpenRequest | null = null) {
  shell.commands.db_get_settings = () => {
    if (failure !== undefined) throw failure;
    return stored;
  };
  const store = createUiStore(createApi, () => document.createElement("html"));
  const note =
    (name: string) =>
    (...args: unknown[]) => {
      log.push(args.length > 0 ? `${name}(${args.join(",")})` : name);
      return Promise.resolve();
    };
  const api = () => {
    const real = createApi();
    return {
      onMenu: (name: string, handler: () => void) => {
        log.push(`subscribe ${name}`);
        return real.onMenu(name, handler);
      },
    };
  };
  const deps: StartupDeps = {
    store,
    api,
    flows: {
      openFolder: note("openFolder"),
      reloadFolder: note("reloadFolder"),
      printBook: note("printBook"),
      openManual: note("openManual"),
      reopenFolder: note("reopenFolder"),
    },
    applyTheme: () => log.push(`theme ${store.settings.darkMode ? "dark" : "light"}`),
    checkForUpdate: (explicit) => log.push(explicit ? "update explicit" : "update silent"),
    openFind: () => log.push("openFind"),
    warmUp: () => log.push("warm up"),
    tell: (message) => log.push(`tell ${message}`),
    settingsLoaded: () => log.push("settings loaded"),
    events: [["app:open-request", () => log.push("open request event")]],
    takeOpenRequest: () => Promise.resolve(request),
    openRequest: (wanted) => {
      log.push(`open ${wanted.folder} ${wanted.file}`);
      return Promise.resolve();
    },
  };
  return startUp(deps);
}

beforeEach(() => {
  shell = new FakeTransport();
  setTransport(shell);
  log = [];
});

describe("start-up", () => {
  it("loads settings, applies the theme, subscribes, checks silently, then reopens", async () => {
    const startup = start({ darkMode: false, hasOpenedFolder: true, lastFolder: "/books" });
    await startup.done;
    expect(log).toEqual([
      "theme light",
      "settings loaded",
      ...menuEvents.map((event) => `subscribe ${event}`),
      "subscribe app:open-request",
      "update silent",
      "reopenFolder(/books)",
    ]);
  });

  it("tells once, after the theme, that an unreadable settings file was kept, and goes on", async () => {
    const stored = { settingsKeptAs: "settings.json.broken-20261216-220000" };
    await start(stored).done;
    expect(log.slice(0, 2)).toEqual([
      "theme dark",
      `tell ${keptSettingsMessage("settings.json.broken-20261216-220000")}`,
    ]);
    expect(log.filter((entry) => entry.startsWith("tell"))).toHaveLength(1);
    expect(keptSettingsMessage("x")).toContain(
      "設定ファイルを読み込めなかったため、初期設定で起動しました。",
    );
    expect(log.at(-1)).toBe("warm up");
  });

  it.each([
    ["the reopen switch is off", { restoreLastFolder: false, hasOpenedFolder: true }],
    ["no folder was ever opened", { hasOpenedFolder: false }],
    ["the last folder is empty", { hasOpenedFolder: true, lastFolder: "" }],
  ])("opens nothing but warms the type up when %s", async (_case, settings) => {
    await start({ lastFolder: "/books", ...settings }).done;
    expect(log.filter((entry) => entry.startsWith("reopen"))).toEqual([]);
    expect(log.at(-1)).toBe("warm up");
  });

  it("stops after a failed settings load: no theme, no subscriptions, no check, no warm-up", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const startup = start({ hasOpenedFolder: true, lastFolder: "/books" }, "unreadable");
    await startup.done;
    expect(log).toEqual([]);
  });

  it("hands each menu event to its flow, the update check in explicit mode", async () => {
    const startup = start({});
    await startup.done;
    log = [];
    for (const event of menuEvents) shell.emit(event);
    expect(log).toEqual([
      "openFolder",
      "reloadFolder",
      "printBook",
      "openManual",
      "update explicit",
      "openFind",
    ]);
  });

  it("ends every subscription when stopped", async () => {
    const startup = start({});
    await startup.done;
    await flush();
    startup.stop();
    log = [];
    for (const event of menuEvents) shell.emit(event);
    expect(log).toEqual([]);
  });

  it("opens a path asked for at start instead of the last folder, after the kept zoom", async () => {
    const startup = start({ hasOpenedFolder: true, lastFolder: "/books" }, undefined, {
      folder: "/elsewhere",
      file: "b.md",
    });
    await startup.done;
    expect(log).toContain("open /elsewhere b.md");
    expect(log.indexOf("settings loaded")).toBe(1);
    expect(log.filter((entry) => entry.startsWith("reopen"))).toEqual([]);
    expect(log).toContain("subscribe app:open-request");
    log = [];
    shell.emit("app:open-request");
    expect(log).toEqual(["open request event"]);
  });

  it("subscribes to nothing when stopped before the settings arrive", async () => {
    const startup = start({ hasOpenedFolder: true, lastFolder: "/books" });
    startup.stop();
    await startup.done;
    expect(log).toEqual([]);
  });
});
