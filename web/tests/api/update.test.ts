import { describe, expect, it, vi } from "vitest";
import {
  checkForUpdate,
  compareVersions,
  downloadPageFor,
  MAX_FEED_BYTES,
  MAX_NOTES_CHARS,
  pickDownloadUrl,
  UPDATE_FEED_URL,
  type UpdateServices,
} from "../../src/api/update";

const WINDOWS_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0";
const MAC_UA = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15";
const LINUX_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";
const FEED = "https://updates.example.test/setup/quillmere/latest.json";

type Reply = { status: number; body?: string } | Error;

function jsonResponse(status: number, body: string) {
  return {
    ok: status >= 200 && status <= 299,
    status,
    text: async () => body,
  };
}

function services(reply: Reply, overrides: Partial<UpdateServices> = {}) {
  const s = {
    fetch: vi.fn(async () => {
      if (reply instanceof Error) throw reply;
      return jsonResponse(reply.status, reply.body ?? "");
    }),
    appVersion: vi.fn(async () => "1.0.0"),
    showMessage: vi.fn<UpdateServices["showMessage"]>(async () => {}),
    askConfirm: vi.fn<UpdateServices["askConfirm"]>(async () => true),
    openExternal: vi.fn(),
    userAgent: WINDOWS_UA,
    feedUrl: FEED,
  };
  return Object.assign(s, overrides) as typeof s;
}

const feed = (record: object): Reply => ({ status: 200, body: JSON.stringify(record) });

describe("compareVersions", () => {
  it.each([
    ["1.0.0", "1.0.0", 0],
    ["1.0.10", "1.0.9", 1],
    ["1.0.9", "1.0.10", -1],
    ["1.1", "1.0.5", 1],
    ["1.0", "1.0.0", 0],
    ["1.0.0", "1.0", 0],
    ["1.0", "1.0.1", -1],
    ["2.0-beta", "1.9", 1],
    ["1.0-beta", "1.0", 0],
    ["1. 2", "1.2", 0],
    ["1.x", "1.0", 0],
    ["", "0", 0],
    ["1.007", "1.7", 0],
    ["1.99999999999999999999", "1.99999999999999999998", 1],
  ])("%s against %s gives %i", (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});

describe("pickDownloadUrl", () => {
  const full = {
    platforms: { win: { url: "https://dl.test/win.exe" }, mac: "https://dl.test/mac.dmg" },
    page: "https://dl.test/",
  };
  it.each([
    ["Windows, record entry", full, WINDOWS_UA, "https://dl.test/win.exe"],
    ["Mac, text entry", full, MAC_UA, "https://dl.test/mac.dmg"],
    ["other platform uses the page", full, LINUX_UA, "https://dl.test/"],
    ["Windows without win entry", { page: "https://dl.test/" }, WINDOWS_UA, "https://dl.test/"],
    ["record without url falls back", { platforms: { win: {} }, page: "p" }, WINDOWS_UA, "p"],
    ["nothing at all", {}, WINDOWS_UA, undefined],
    ["null platforms", { platforms: null }, MAC_UA, undefined],
  ])("%s", (_name, value, ua, expected) => {
    expect(pickDownloadUrl(value, ua)).toBe(expected);
  });
});

describe("feed address", () => {
  it("is the build's address, and the download page is the feed's folder", () => {
    expect(UPDATE_FEED_URL).toMatch(/^https:\/\/[^/]+\/.*latest\.json$/);
    expect(downloadPageFor(UPDATE_FEED_URL)).toBe(UPDATE_FEED_URL.replace(/latest\.json$/, ""));
    expect(downloadPageFor("https://updates.example.test/setup/quillmere/latest.json")).toBe(
      "https://updates.example.test/setup/quillmere/",
    );
  });
});

describe("checkForUpdate", () => {
  it("fetches the feed with no-store and nothing of its own", async () => {
    const s = services(feed({ version: "1.0.0" }));
    await checkForUpdate({ silent: true }, s);
    expect(s.fetch).toHaveBeenCalledWith(FEED, { method: "GET", cache: "no-store" });
  });

  it.each([
    ["HTTP 404", { status: 404, body: "not found" }, "(HTTP 404)"],
    ["network failure", new TypeError("Load failed"), "(Load failed)"],
  ] as const)("explicit mode reports %s in a warning box", async (_name, reply, lastLine) => {
    const s = services(reply);
    expect(await checkForUpdate({ silent: false }, s)).toBe("failed");
    expect(s.showMessage).toHaveBeenCalledExactlyOnceWith(
      `更新情報を取得できませんでした。\nインターネット接続を確認してください。\n${lastLine}`,
      { title: "更新の確認", kind: "warning" },
    );
    expect(s.appVersion).not.toHaveBeenCalled();
  });

  it("explicit mode reports a body that is not JSON with the reader's message", async () => {
    const s = services({ status: 200, body: "<html>" });
    await checkForUpdate({ silent: false }, s);
    const text = s.showMessage.mock.calls[0]?.[0] ?? "";
    let readerMessage = "";
    try {
      JSON.parse("<html>");
    } catch (e) {
      readerMessage = (e as Error).message;
    }
    expect(text.split("\n")[2]).toBe(`(${readerMessage})`);
  });

  it.each([
    ["a failure", { status: 404 }],
    ["the same version", feed({ version: "1.0.0" })],
    ["no version", feed({ notes: "x" })],
  ] as const)("silent mode shows nothing for %s (and is the default)", async (_name, reply) => {
    const s = services(reply);
    await checkForUpdate(undefined, s);
    await checkForUpdate({}, s);
    expect(s.showMessage).not.toHaveBeenCalled();
    expect(s.askConfirm).not.toHaveBeenCalled();
  });

  it.each([
    ["same version", { version: "1.0.0" }],
    ["older version", { version: "0.9.9" }],
    ["empty version", { version: "" }],
    ["missing version", { page: "https://dl.test/" }],
    ["a feed that is JSON null", null],
  ])("explicit mode says up to date for %s", async (_name, record) => {
    const s = services({ status: 200, body: JSON.stringify(record) });
    expect(await checkForUpdate({ silent: false }, s)).toBe("up-to-date");
    expect(s.showMessage).toHaveBeenCalledExactlyOnceWith(
      "お使いのバージョンは最新です。\n現在のバージョン: 1.0.0",
      { title: "更新の確認" },
    );
    expect(s.askConfirm).not.toHaveBeenCalled();
  });

  it.each([true, false])("offers a newer version with its notes (silent %s)", async (silent) => {
    const s = services(feed({ version: "1.2.0", notes: "バグ修正\n高速化" }));
    await checkForUpdate({ silent }, s);
    expect(s.askConfirm).toHaveBeenCalledExactlyOnceWith(
      "バグ修正\n高速化\n\n" +
        "現在のバージョン: 1.0.0 → 新しいバージョン: 1.2.0\n" +
        "「ダウンロード」を押すとブラウザでダウンロードページを開きます。",
      { title: "新しいバージョン 1.2.0 があります", okLabel: "ダウンロード", cancelLabel: "後で" },
    );
    expect(s.showMessage).not.toHaveBeenCalled();
  });

  it("starts the offer with the version line when the notes are empty", async () => {
    const s = services(feed({ version: "1.0.10", notes: "" }));
    await checkForUpdate({ silent: false }, s);
    expect(s.askConfirm.mock.calls[0]?.[0]).toBe(
      "現在のバージョン: 1.0.0 → 新しいバージョン: 1.0.10\n" +
        "「ダウンロード」を押すとブラウザでダウンロードページを開きます。",
    );
  });

  it.each([
    [
      "the platform's address",
      { version: "2.0", platforms: { win: { url: "https://dl.test/w.exe" } } },
      "https://dl.test/w.exe",
    ],
    ["the default page without any address", { version: "2.0" }, downloadPageFor(FEED)],
  ])("opens %s after ダウンロード", async (_name, record, url) => {
    const s = services(feed(record));
    expect(await checkForUpdate({ silent: true }, s)).toBe("opened");
    expect(s.openExternal).toHaveBeenCalledExactlyOnceWith(url);
  });

  it.each([
    ["a version that is no version", { version: "<b>9.9</b> 今すぐ" }],
    ["a version too long to be one", { version: `9.${"9".repeat(40)}` }],
  ])("offers nothing for %s", async (_name, record) => {
    const s = services(feed(record));
    expect(await checkForUpdate({ silent: false }, s)).toBe("up-to-date");
    expect(s.askConfirm).not.toHaveBeenCalled();
  });

  it("shows a few thousand characters of long notes, without control characters", async () => {
    const notes = `a\u202Eb\u0007c\n${"x".repeat(500_000)}`;
    const s = services(feed({ version: "2.0", notes }));
    await checkForUpdate({ silent: true }, s);
    const text = s.askConfirm.mock.calls[0]?.[0] ?? "";
    expect(text.startsWith(`abc\n${"x".repeat(MAX_NOTES_CHARS - 4)}…\n\n`)).toBe(true);
  });

  it.each([
    ["as a stream", true],
    ["whole", false],
  ])("reads at most a mebibyte of the feed, %s", async (_name, streamed) => {
    const body = JSON.stringify({ version: "2.0", notes: "x".repeat(MAX_FEED_BYTES) });
    const bytes = new TextEncoder().encode(body);
    let pulled = 0;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        const chunk = bytes.subarray(pulled, pulled + 65_536);
        pulled += chunk.byteLength;
        if (chunk.byteLength === 0) controller.close();
        else controller.enqueue(chunk);
      },
    });
    const response = {
      ok: true,
      status: 200,
      text: async () => body,
      body: streamed ? stream : null,
    };
    const s = services(feed({}), { fetch: vi.fn(async () => response) });
    expect(await checkForUpdate({ silent: false }, s)).toBe("failed");
    expect(s.askConfirm).not.toHaveBeenCalled();
    if (streamed) expect(pulled).toBeLessThan(MAX_FEED_BYTES + 200_000);
  });

  it("opens nothing after 後で", async () => {
    const s = services(feed({ version: "2.0" }), { askConfirm: vi.fn(async () => false) });
    expect(await checkForUpdate({ silent: false }, s)).toBe("declined");
    expect(s.openExternal).not.toHaveBeenCalled();
  });

  it.each([
    ["version query", { appVersion: vi.fn(async () => Promise.reject(new Error("no"))) }],
    ["question box", { askConfirm: vi.fn(async () => Promise.reject(new Error("no"))) }],
  ])("ends quietly when the %s fails", async (_name, overrides) => {
    const s = services(feed({ version: "2.0" }), overrides);
    expect(await checkForUpdate({ silent: false }, s)).toBe("aborted");
    expect(s.showMessage).not.toHaveBeenCalled();
    expect(s.openExternal).not.toHaveBeenCalled();
  });
});
