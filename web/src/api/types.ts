// Records that cross the boundary between the page and the native side, and the shape of the
// page-side API that every view and the store reach the native side through.

/** One Markdown file as the native folder reader returns it. */
export interface MarkdownFile {
  name: string;
  path: string;
  content: string;
  /** Present, and true, only when the reader cut the file at its size limit. */
  truncated?: boolean;
}

/** The reply of `md_read_folder` and `md_read_manual`. */
export interface FolderResult {
  folder: string;
  files: MarkdownFile[];
  warnings: string[];
  /** Only when `files` is empty: the sub-folders (one level down) that hold Markdown files. */
  subfolders?: string[];
}

/** The result of a reading method: it never rejects, `ok` tells how the read went. */
export type ReadResult<T extends object = FolderResult> =
  ({ ok: true } & T) | { ok: false; canceled: true } | { ok: false; error: string };

/** What `exportPdf` always resolves to: no file was written, printing was offered instead. */
export interface ExportPdfResult {
  ok: false;
  canceled: true;
  fallback: "print";
}

/** Names of the events the native menu sends to the page. */
export type MenuEventName =
  | "menu:open-folder"
  | "menu:reload"
  | "menu:print"
  | "menu:manual"
  | "menu:check-update"
  | "menu:find"
  | "menu:zoom-in"
  | "menu:zoom-out"
  | "menu:zoom-reset";

/** The page-side native API, installed as `window.api`. */
export interface NativeApi {
  getSettings(): Promise<unknown>;
  saveSettings(patch: Record<string, unknown>): Promise<unknown>;
  /** Asks for a folder, the picker opening in `start` when that exists (else home). */
  selectFolder(start?: string): Promise<ReadResult>;
  readFolder(folder: string): Promise<ReadResult>;
  readManual(): Promise<ReadResult>;
  appExeDir(): Promise<string>;
  appDocsDir(): Promise<string>;
  exportPdf(): Promise<ExportPdfResult>;
  openExternal(url: unknown): void;
  quit(): Promise<void>;
  onMenu(name: MenuEventName | string, handler: () => void): () => void;
}

/** `window.appInfo`: which platform the web view reports. No view reads it. */
export interface AppInfo {
  platform: "darwin" | "win32" | "linux";
  versions: Record<string, never>;
}

declare global {
  interface Window {
    api: NativeApi;
    appInfo: AppInfo;
  }
}
