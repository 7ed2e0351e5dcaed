import { enableAutoUnmount, mount } from "@vue/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { nextTick } from "vue";
import FontSettingsDialog from "../../src/components/FontSettingsDialog.vue";
import { formatSliderValue } from "../../src/components/font-dialog";
import { fontDefaults, fontRanges, uiStore } from "../../src/store";
import type { FakeTransport } from "../../src/api/fake-transport";
import { installFakeShell, savedPatches } from "./fake-shell";

let shell: FakeTransport;

// A dialog left mounted would keep hearing the keys of the next test.
enableAutoUnmount(afterEach);

beforeEach(() => {
  shell = installFakeShell();
});

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function mountDialog() {
  return mount(FontSettingsDialog, { attachTo: document.body });
}
type Wrapper = ReturnType<typeof mountDialog>;

const field = (w: Wrapper, key: string) => w.find<HTMLInputElement>(`#qm-font-${key}`);
const shown = (w: Wrapper) => w.findAll(".qm-font-num").map((n) => n.text());
const rootProperty = (name: string) => document.documentElement.style.getPropertyValue(name);

// Types text letter by letter, starting after the first `from` letters (already in the field).
async function type(w: Wrapper, key: string, text: string, from = 0) {
  const input = field(w, key);
  for (let i = from + 1; i <= text.length; i++) {
    input.element.value = text.slice(0, i);
    await input.trigger("input");
  }
}

async function slide(w: Wrapper, key: string, value: string) {
  const input = field(w, key);
  input.element.value = value;
  await input.trigger("input");
}

describe("formatSliderValue", () => {
  it.each([
    [15, "px", "15px"],
    [0.85, "%", "85%"],
    [0.95, "%", "95%"],
    [1, "%", "100%"],
    [1.15, "%", "115%"],
  ] as const)("%s in %s reads %s", (value, unit, text) => {
    expect(formatSliderValue(value, unit)).toBe(text);
  });
});

describe("FontSettingsDialog", () => {
  it("shows the groups, fields and sliders with the store's bounds", () => {
    const w = mountDialog();
    expect(w.findAll(".qm-font-group-title").map((t) => t.text())).toEqual([
      "本文",
      "見出し",
      "コードブロック",
      "サイドバー（目次）",
      "プレビュー",
    ]);
    expect(w.findAll("input.qm-input").map((i) => i.attributes("placeholder"))).toEqual([
      "例: 游ゴシック / Hiragino Sans / Meiryo",
      "空欄 = 本文と同じ",
      "例: Consolas / SF Mono / BIZ UDGothic",
    ]);
    const sliders = w
      .findAll<HTMLInputElement>("input.qm-range")
      .map((s) => [
        s.attributes("id"),
        Number(s.attributes("min")),
        Number(s.attributes("max")),
        s.attributes("step"),
      ]);
    expect(sliders).toEqual([
      ["qm-font-bodyFontSize", fontRanges.bodyFontSize.min, fontRanges.bodyFontSize.max, "1"],
      ["qm-font-headingFontScale", 0.8, 1.6, "0.05"],
      ["qm-font-codeFontSize", 9, 24, "1"],
      ["qm-font-tocScale", 0.8, 1.4, "0.05"],
    ]);
    expect(shown(w)).toEqual(["15px", "100%", "13px", "100%"]);
    expect(w.find(".qm-font-preview-code").text()).toBe('const greeting = "Hello, Quillmere";');
    expect(w.find(".qm-icon-btn").attributes("aria-label")).toBe("閉じる");
    expect(w.find(".qm-modal-title").text()).toBe("フォント設定");
    expect(w.find(".qm-font-hint").text()).toBe(
      "フォント名は自由に入力できます。お使いの環境に無いフォント名を入れた場合は、 " +
        "自動的に既定のフォントで表示されます。空欄にすると既定に戻ります。",
    );
    expect(w.find(".qm-font-preview-p").text()).toBe(
      "本文の表示例です。Markdown の段落はこの書体と大きさで表示されます。 " +
        "The quick brown fox jumps over the lazy dog. 0123456789",
    );
    expect(w.findAll(".qm-font-note").map((n) => n.text())).toEqual([
      "本文サイズに対する倍率です。本文を大きくしても比率が保たれます。",
      "ここでの設定は印刷にも反映されます。印刷時の配色は、画面がダークモードでも白ベースになります。",
    ]);
  });

  it("keeps a typed space in the field while the store holds the trimmed name", async () => {
    const w = mountDialog();
    await type(w, "bodyFontFamily", "Hiragino ");
    expect(uiStore.settings.bodyFontFamily).toBe("Hiragino");
    expect(field(w, "bodyFontFamily").element.value).toBe("Hiragino ");
    expect(rootProperty("--qm-body-font")).toBe('"Hiragino", var(--qm-font-sans)');

    await type(w, "bodyFontFamily", "Hiragino Sans", "Hiragino ".length);
    expect(uiStore.settings.bodyFontFamily).toBe("Hiragino Sans");
    expect(field(w, "bodyFontFamily").element.value).toBe("Hiragino Sans");
  });

  it("never lets quotes or semicolons reach the store", async () => {
    const w = mountDialog();
    await type(w, "codeFontFamily", 'Fira"; }Code');
    expect(uiStore.settings.codeFontFamily).toBe("Fira Code");
    expect(rootProperty("--qm-code-font")).toBe('"Fira Code", var(--qm-font-mono)');
  });

  it("lets headings follow the body font again when the heading field is emptied", async () => {
    const w = mountDialog();
    await type(w, "headingFontFamily", "Georgia");
    expect(rootProperty("--qm-head-font")).toBe('"Georgia", var(--qm-font-sans)');
    await slide(w, "headingFontFamily", "");
    expect(uiStore.settings.headingFontFamily).toBe("");
    expect(rootProperty("--qm-head-font")).toBe("var(--qm-body-font)");
  });

  it("applies slider values at once and shows them", async () => {
    const w = mountDialog();
    await slide(w, "headingFontScale", "0.95");
    await slide(w, "bodyFontSize", String(fontRanges.bodyFontSize.max));
    await slide(w, "tocScale", "0.85");
    expect(shown(w)).toEqual(["28px", "95%", "13px", "85%"]);
    expect(uiStore.settings.headingFontScale).toBe(0.95);
    expect(rootProperty("--qm-body-size")).toBe("28px");
    expect(rootProperty("--qm-head-scale")).toBe("0.95");
    expect(savedPatches(shell)).toEqual([]);
  });

  it("brings a field back in line with the stored name on the next redraw", async () => {
    const w = mountDialog();
    await type(w, "bodyFontFamily", "Meiryo ");
    await slide(w, "codeFontSize", "14");
    await nextTick();
    expect(field(w, "bodyFontFamily").element.value).toBe("Meiryo");
  });

  it("resets to the defaults, saves once and stays open", async () => {
    const w = mountDialog();
    await type(w, "bodyFontFamily", "Meiryo");
    await type(w, "codeFontFamily", "Consolas");
    await slide(w, "bodyFontSize", "20");
    await slide(w, "tocScale", "1.2");
    await w.find(".qm-btn-ghost").trigger("click");
    expect(w.find(".qm-btn-ghost").text()).toBe("既定に戻す");
    expect({ ...uiStore.settings, ...fontDefaults }).toEqual({ ...uiStore.settings });
    expect(shown(w)).toEqual(["15px", "100%", "13px", "100%"]);
    expect(w.findAll<HTMLInputElement>("input.qm-input").map((i) => i.element.value)).toEqual([
      "",
      "",
      "",
    ]);
    expect(savedPatches(shell)).toHaveLength(1);
    expect(w.emitted("close")).toBeUndefined();
  });

  it.each([
    ["the close button", (w: Wrapper) => w.find(".qm-icon-btn").trigger("click")],
    ["閉じる", (w: Wrapper) => w.find(".qm-btn-primary").trigger("click")],
    ["a press on the backdrop", (w: Wrapper) => w.find(".qm-modal-backdrop").trigger("mousedown")],
    [
      "Escape in a field",
      (w: Wrapper) => field(w, "bodyFontFamily").trigger("keydown", { key: "Escape" }),
    ],
  ])("closes by %s with one save, also when nothing changed", async (_name, act) => {
    const w = mountDialog();
    await act(w);
    expect(savedPatches(shell)).toHaveLength(1);
    expect(w.emitted("close")).toEqual([[]]);
  });

  it("takes Escape before the menu under it, and ignores it while a word is being composed", async () => {
    const w = mountDialog();
    const below = vi.fn();
    document.addEventListener("keydown", below);
    field(w, "bodyFontFamily").element.dispatchEvent(
      new KeyboardEvent("keydown", { key: "Escape", isComposing: true, bubbles: true }),
    );
    expect(w.emitted("close")).toBeUndefined();
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    expect(w.emitted("close")).toEqual([[]]);
    expect(below).toHaveBeenCalledTimes(1);
    document.removeEventListener("keydown", below);
  });

  it("stays open for presses in the box and for a drag that ends on the backdrop", async () => {
    const w = mountDialog();
    await w.find(".qm-modal").trigger("mousedown");
    await w.find(".qm-font-preview").trigger("mousedown");
    await w.find(".qm-modal-backdrop").trigger("mouseup");
    await w.find(".qm-modal-backdrop").trigger("click");
    expect(w.emitted("close")).toBeUndefined();
    expect(savedPatches(shell)).toEqual([]);
  });
});
