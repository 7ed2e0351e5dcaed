// Checks the maker's update feed and offers the download page of a newer version.
//
// The feed address is fixed at build time (VITE_UPDATE_FEED_URL, the build's
// QUILLMERE_UPDATE_FEED_URL; see vite.config.ts); the default download page is the feed's own
// folder on that server.
import * as bridge from "./bridge";

export const UPDATE_FEED_URL: string = import.meta.env.VITE_UPDATE_FEED_URL;

/** The folder of the feed, with a trailing slash: the download page used when the feed names none. */
export function downloadPageFor(feedUrl: string): string {
  return new URL("./", feedUrl).href;
}

/** The feed record; fields other than these are ignored. */
export interface UpdateFeed {
  version?: unknown;
  notes?: unknown;
  platforms?: { win?: unknown; mac?: unknown } | null;
  page?: unknown;
}

/** What a check reads of the feed's response: the body as a stream where there is one. */
export type FeedResponse = Pick<Response, "ok" | "status" | "text"> & {
  body?: ReadableStream<Uint8Array> | null;
};

/** The most of the feed that is read: the record takes a few hundred bytes. */
export const MAX_FEED_BYTES = 1024 * 1024;
/** The most characters of the feed's notes shown in the offer box. */
export const MAX_NOTES_CHARS = 2_000;
/** A version as the maker writes them: numbers with dots, and an optional short suffix. */
const VERSION_SHAPE = /^\d{1,9}(?:\.\d{1,9}){0,3}(?:[-+][0-9A-Za-z.-]{1,32})?$/;
/** Control characters other than the line break, and the bidirectional controls. */
const UNSHOWN =
  /[\u0000-\u0009\u000b-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** The shell services and browser facilities that one check uses; tests replace them. */
export interface UpdateServices {
  fetch: (url: string, init: RequestInit) => Promise<FeedResponse>;
  appVersion: () => Promise<string>;
  /** A box with one OK button; no `kind` means the box's default kind. */
  showMessage: (message: string, options: { title: string; kind?: "warning" }) => Promise<void>;
  /** An information box with the two buttons given; true when the confirming one was pressed. */
  askConfirm: (
    message: string,
    options: { title: string; okLabel: string; cancelLabel: string },
  ) => Promise<boolean>;
  openExternal: (url: string) => void;
  userAgent: string;
  feedUrl: string;
}

/** How a check ended; the page ignores it, tests read it. */
export type UpdateOutcome = "failed" | "up-to-date" | "declined" | "opened" | "aborted";

const CHECK_TITLE = "更新の確認";

function leadingNumber(piece: string): string {
  const digits = /^\s*(\d+)/.exec(piece)?.[1] ?? "0";
  // Compared as digit strings so that pieces longer than a double's precision still order right.
  return digits.replace(/^0+(?=\d)/, "");
}

/** 1 when version a is newer than b, -1 when older, 0 when equal; pieces compare as numbers. */
export function compareVersions(a: string, b: string): number {
  const left = String(a).split(".").map(leadingNumber);
  const right = String(b).split(".").map(leadingNumber);
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i++) {
    const x = left[i] ?? "0";
    const y = right[i] ?? "0";
    if (x === y) continue;
    if (x.length !== y.length) return x.length > y.length ? 1 : -1;
    return x > y ? 1 : -1;
  }
  return 0;
}

function entryAddress(entry: unknown): string | undefined {
  if (typeof entry === "string") return entry;
  if (entry && typeof entry === "object" && typeof (entry as { url?: unknown }).url === "string") {
    return (entry as { url: string }).url;
  }
  return undefined;
}

/** The download address for the platform named by the user-agent text, or undefined. */
export function pickDownloadUrl(feed: UpdateFeed, userAgent: string): string | undefined {
  const page = typeof feed.page === "string" ? feed.page : undefined;
  const platforms = feed.platforms && typeof feed.platforms === "object" ? feed.platforms : {};
  if (userAgent.includes("Windows")) return entryAddress(platforms.win) ?? page;
  if (userAgent.includes("Mac")) return entryAddress(platforms.mac) ?? page;
  return page;
}

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The response's text, failing once it passes `MAX_FEED_BYTES` (what came is not kept). */
async function feedText(response: FeedResponse): Promise<string> {
  const tooLarge = () => new Error(`the feed is larger than ${MAX_FEED_BYTES} bytes`);
  if (!response.body) {
    const text = await response.text();
    if (text.length > MAX_FEED_BYTES) throw tooLarge();
    return text;
  }
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > MAX_FEED_BYTES) {
      void reader.cancel();
      throw tooLarge();
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(bytes);
}

/** The notes as shown: no control characters, at most `MAX_NOTES_CHARS`. */
export function shownNotes(notes: string): string {
  const plain = notes.replace(UNSHOWN, "");
  return plain.length > MAX_NOTES_CHARS ? `${plain.slice(0, MAX_NOTES_CHARS)}…` : plain;
}

async function fetchFeed(services: UpdateServices): Promise<UpdateFeed> {
  const response = await services.fetch(services.feedUrl, { method: "GET", cache: "no-store" });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const body: unknown = JSON.parse(await feedText(response));
  // Valid JSON that is not a record (null, a number) carries no version: treated as no newer one.
  return body && typeof body === "object" ? (body as UpdateFeed) : {};
}

/**
 * Compares the running version with the feed and offers a newer one. Silent mode (the default)
 * shows only that offer; explicit mode also reports a failure and the up-to-date case.
 */
export async function checkForUpdate(
  options: { silent?: boolean } = {},
  services: UpdateServices = defaultUpdateServices(),
): Promise<UpdateOutcome> {
  const silent = options.silent ?? true;
  try {
    let feed: UpdateFeed;
    try {
      feed = await fetchFeed(services);
    } catch (error) {
      if (!silent) {
        await services.showMessage(
          [
            "更新情報を取得できませんでした。",
            "インターネット接続を確認してください。",
            `(${errorMessage(error)})`,
          ].join("\n"),
          { title: CHECK_TITLE, kind: "warning" },
        );
      }
      return "failed";
    }

    const current = await services.appVersion();
    // Only a version that looks like one is offered: it makes the box's title.
    const latest =
      typeof feed.version === "string" && VERSION_SHAPE.test(feed.version) ? feed.version : "";
    if (latest === "" || compareVersions(latest, current) <= 0) {
      if (!silent) {
        await services.showMessage(
          ["お使いのバージョンは最新です。", `現在のバージョン: ${current}`].join("\n"),
          { title: CHECK_TITLE },
        );
      }
      return "up-to-date";
    }

    const notes = typeof feed.notes === "string" ? shownNotes(feed.notes) : "";
    const lines = [
      `現在のバージョン: ${current} → 新しいバージョン: ${latest}`,
      "「ダウンロード」を押すとブラウザでダウンロードページを開きます。",
    ];
    if (notes !== "") lines.unshift(notes, "");
    const accepted = await services.askConfirm(lines.join("\n"), {
      title: `新しいバージョン ${latest} があります`,
      okLabel: "ダウンロード",
      cancelLabel: "後で",
    });
    if (!accepted) return "declined";
    services.openExternal(
      pickDownloadUrl(feed, services.userAgent) ?? downloadPageFor(services.feedUrl),
    );
    return "opened";
  } catch {
    // A failing version query or box ends the check quietly.
    return "aborted";
  }
}

/** The real services: the web view's fetch, the shell's boxes and version, `window.api`. */
export function defaultUpdateServices(): UpdateServices {
  return {
    fetch: (url, init) => window.fetch(url, init),
    appVersion: bridge.appVersion,
    showMessage: bridge.showMessage,
    askConfirm: bridge.askConfirm,
    openExternal: (url) => window.api.openExternal(url),
    userAgent: window.navigator.userAgent,
    feedUrl: UPDATE_FEED_URL,
  };
}
