import { flushPromises, mount } from "@vue/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import AppSettings from "../../src/components/AppSettings.vue";
import { ICON_PATHS } from "../../src/components/icon-paths";
import { settingsKeys, uiStore } from "../../src/store";
import type { FakeTransport } from "../../src/api/fake-transport";
import { installFakeShell, savedPatches } from "./fake-shell";

let shell: FakeTransport;

beforeEach(() => {
  shell = installFakeShell();
});

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

async function openMenu() {
  const w = mount(AppSettings, { attachTo: document.body });
  await w.find(".qm-dd-trigger").trigger("click");
  return w;
}

type Wrapper = Awaited<ReturnType<typeof openMenu>>;
const menuOpen = (w: Wrapper) => w.find(".qm-dd-menu").exists();
const iconOf = (el: Element) => el.querySelector("svg path")?.getAttribute("d");
const entry = (w: Wrapper, label: string) => {
  const found = w.findAll(".qm-menu-item").find((item) => item.text().includes(label));
  if (!found) throw new Error(`no entry ${label}`);
  return found;
};

describe("AppSettings", () => {
  it("lays out four sections with icons, labels and key hints", async () => {
    const w = await openMenu();
    expect(w.find(".qm-dd-menu").classes()).toContain("qm-dd-menu-end");
    expect(iconOf(w.find(".qm-dd-trigger").element)).toBe(ICON_PATHS.settings);
    expect(w.find(".qm-dd-trigger svg").attributes("width")).toBe("16px");

    const sections = w.findAll(".qm-dd-menu > *").map((el) => el.classes()[0]);
    expect(sections).toEqual([
      "qm-menu-section",
      "qm-menu-divider",
      "qm-menu-section",
      "qm-menu-divider",
      "qm-menu-section",
      "qm-menu-divider",
      "qm-menu-section",
    ]);
    const layout = w
      .findAll(".qm-menu-section")
      .map((section) =>
        section
          .findAll("button.qm-menu-item")
          .map((item) => [
            item.text().replace(/⌘.$/, "").trim(),
            Object.entries(ICON_PATHS).find(([, d]) => d === iconOf(item.element))?.[0],
            item.find("kbd").exists() ? item.find("kbd").text() : null,
            item.find("svg").attributes("width"),
          ]),
      );
    expect(layout).toEqual([
      [
        ["フォルダを開く…", "folder-open", "⌘O", "15px"],
        ["再読込", "refresh", "⌘R", "15px"],
        ["印刷…", "printer", "⌘P", "15px"],
      ],
      [
        ["ダークモード", "moon", null, "15px"],
        ["起動時に前回のフォルダを開く", "folder-open", null, "15px"],
        ["ファイルの変更を自動で反映", "refresh", null, "15px"],
        ["フォント設定…", "settings", null, "15px"],
      ],
      [
        ["取扱説明書", "book", null, "15px"],
        ["更新を確認…", "refresh", null, "15px"],
      ],
      [["アプリを終了", "power", null, "15px"]],
    ]);
    expect(entry(w, "アプリを終了").classes()).toEqual(["qm-menu-item", "qm-menu-quit"]);
  });

  it("sends each entry's event and stays open", async () => {
    const w = await openMenu();
    const table = [
      ["フォルダを開く…", "open-folder"],
      ["再読込", "reload"],
      ["印刷…", "print"],
      ["フォント設定…", "font"],
      ["取扱説明書", "manual"],
      ["更新を確認…", "check-update"],
    ];
    for (const [label, event] of table) {
      await entry(w, label!).trigger("click");
      expect(w.emitted(event!)).toEqual([[]]);
      expect(menuOpen(w)).toBe(true);
    }
    expect(savedPatches(shell)).toEqual([]);
  });

  it("flips dark mode at each press, saving all settings each time", async () => {
    const w = await openMenu();
    const item = () => w.find(".qm-menu-row");
    const knob = () => item().find(".qm-switch");
    expect(item().find(".qm-menu-row-left").text()).toBe("ダークモード");
    expect(knob().classes()).toContain("on");
    expect(knob().attributes("aria-hidden")).toBe("true");
    expect(knob().find(".qm-switch-knob").exists()).toBe(true);

    await item().trigger("click");
    expect(uiStore.settings.darkMode).toBe(false);
    expect(item().find(".qm-menu-row-left").text()).toBe("ライトモード");
    expect(iconOf(item().element)).toBe(ICON_PATHS.sun);
    expect(knob().classes()).not.toContain("on");
    expect(savedPatches(shell)).toHaveLength(1);
    const patch = savedPatches(shell)[0]!;
    expect(Object.keys(patch)).toEqual([...settingsKeys]);
    expect(patch.darkMode).toBe(false);

    await item().trigger("click");
    expect(uiStore.settings.darkMode).toBe(true);
    expect(savedPatches(shell)).toHaveLength(2);
    expect(savedPatches(shell)[1]!.darkMode).toBe(true);
    expect(menuOpen(w)).toBe(true);
  });

  it.each([
    ["起動時に前回のフォルダを開く", "restoreLastFolder"],
    ["ファイルの変更を自動で反映", "followFiles"],
  ] as const)("flips the switch %s (on by default) and saves", async (label, key) => {
    const w = await openMenu();
    const item = entry(w, label);
    expect(item.classes()).toEqual(["qm-menu-item", "qm-menu-row"]);
    expect(item.find(".qm-switch").classes()).toContain("on");
    await item.trigger("click");
    expect(uiStore.settings[key]).toBe(false);
    expect(item.find(".qm-switch").classes()).not.toContain("on");
    expect(savedPatches(shell)[0]![key]).toBe(false);
  });

  it("lists recent folders above opening one; a gone folder is greyed and forgotten when chosen", async () => {
    shell.services.folders_exist = () => [true, false];
    uiStore.settings.recentFolders = ["/books/guide", "/gone/notes"];
    const w = await openMenu();
    await flushPromises();
    const sections = w.findAll(".qm-menu-section");
    expect(sections[0]!.findAll(".qm-menu-item").map((item) => item.text())).toEqual([
      "guide",
      "notes",
    ]);
    expect(sections[1]!.text()).toContain("フォルダを開く…");
    expect(shell.calls).toEqual([
      {
        kind: "service",
        name: "folders_exist",
        args: { folders: ["/books/guide", "/gone/notes"] },
      },
    ]);
    const [guide, gone] = w.findAll(".qm-recent-item");
    expect(guide!.classes()).not.toContain("qm-recent-missing");
    expect(gone!.classes()).toContain("qm-recent-missing");

    await guide!.trigger("click");
    expect(w.emitted("open-recent")).toEqual([["/books/guide"]]);
    await gone!.trigger("click");
    expect(uiStore.settings.recentFolders).toEqual(["/books/guide"]);
    expect(savedPatches(shell)[0]!.recentFolders).toEqual(["/books/guide"]);
    expect(w.emitted("open-recent")).toHaveLength(1);
  });

  it("keeps a switch press from going past its entry", async () => {
    const w = await openMenu();
    const seen = vi.fn();
    w.find(".qm-dd-menu").element.addEventListener("click", seen);
    await w.find(".qm-menu-row").trigger("click");
    expect(seen).not.toHaveBeenCalled();
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("quits after the confirmation only when confirmed (%s)", async (answer, quits) => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
    const w = await openMenu();
    await entry(w, "アプリを終了").trigger("click");
    expect(confirm).toHaveBeenCalledExactlyOnceWith("アプリを終了しますか？");
    expect(shell.callsOf("app_quit")).toHaveLength(quits);
    expect(menuOpen(w)).toBe(true);
  });
});
