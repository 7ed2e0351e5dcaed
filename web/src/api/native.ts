// Its native half: native/shell/page_bridge.h, the commands native/services/command_table.cpp.
// The page-side native API, `window.api`, and `window.appInfo`.
import * as bridge from "./bridge";
import type { AppInfo, ExportPdfResult, FolderResult, NativeApi, ReadResult } from "./types";

const FOLDER_PICKER_TITLE = "Markdown フォルダを選択";
const WEB_URL = /^https?:\/\//i;

/** Which platform a user-agent text names; "Mac" is tested first. */
export function detectPlatform(userAgent: string): AppInfo["platform"] {
  if (userAgent.includes("Mac")) return "darwin";
  if (userAgent.includes("Windows")) return "win32";
  return "linux";
}

// The reading methods never reject: every failure becomes a record the view can show.
async function readRecord(read: () => Promise<FolderResult>): Promise<ReadResult> {
  try {
    return { ok: true, ...(await read()) };
  } catch (failure) {
    return { ok: false, error: bridge.errorText(failure) };
  }
}

function readFolder(folder: string): Promise<ReadResult> {
  return readRecord(() => bridge.invokeCommand<FolderResult>("md_read_folder", { folder }));
}

async function selectFolder(start = ""): Promise<ReadResult> {
  let folder: string | null;
  try {
    folder = await bridge.pickFolder(FOLDER_PICKER_TITLE, start);
  } catch (failure) {
    return { ok: false, error: bridge.errorText(failure) };
  }
  if (!folder) return { ok: false, canceled: true };
  return readFolder(folder);
}

/** Builds the API object; it keeps no state of its own between calls. */
export function createApi(): NativeApi {
  return {
    getSettings: () => bridge.invokeCommand("db_get_settings"),
    saveSettings: (patch) => bridge.invokeCommand("db_save_settings", { patch }),
    selectFolder,
    readFolder,
    readManual: () => readRecord(() => bridge.invokeCommand<FolderResult>("md_read_manual")),
    appExeDir: () => bridge.invokeCommand<string>("app_exe_dir"),
    appDocsDir: () => bridge.invokeCommand<string>("app_docs_dir"),
    async exportPdf(): Promise<ExportPdfResult> {
      try {
        bridge.printPage();
      } catch (failure) {
        console.error("print failed", failure);
      }
      return { ok: false, canceled: true, fallback: "print" };
    },
    openExternal(url) {
      if (typeof url !== "string" || !WEB_URL.test(url)) return;
      bridge.openUrl(url).catch((failure: unknown) => {
        console.warn("could not open", url, failure);
      });
    },
    async quit() {
      await bridge.invokeCommand("app_quit");
    },
    onMenu(name, handler) {
      let ended = false;
      let end: (() => void) | null = null;
      bridge
        .listen(name, () => handler())
        .then(
          (unlisten) => {
            // An end requested before the subscription was confirmed still ends it.
            if (ended) unlisten();
            else end = unlisten;
          },
          (failure: unknown) => console.error(`could not subscribe to ${name}`, failure),
        );
      return () => {
        ended = true;
        end?.();
        end = null;
      };
    },
  };
}

/**
 * Installs `window.api` and `window.appInfo` as properties that cannot be reassigned. Does
 * nothing without a window, or when `window.api` already exists (that object is then used as
 * it is, and `appInfo` is left alone). Returns whether it installed anything.
 */
export function installApi(
  win: Window | null = typeof window === "undefined" ? null : window,
): boolean {
  if (!win || win.api !== undefined) return false;
  const appInfo: AppInfo = { platform: detectPlatform(win.navigator.userAgent), versions: {} };
  Object.defineProperty(win, "api", { value: createApi(), writable: false, enumerable: true });
  Object.defineProperty(win, "appInfo", { value: appInfo, writable: false, enumerable: true });
  return true;
}
