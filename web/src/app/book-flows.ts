// The flows that fill the book: open a folder, reload it, open the manual, reopen the last folder
// at start, and print.
//
// Flows may overlap (a menu event can arrive while a large book still renders), and the page sets
// no guard against that. What must never happen is that an older, slower flow replaces the book of
// a newer one. Every flow therefore takes a ticket when it starts, in start order. When a flow has
// a result to show it claims the book with its ticket; a claim by a newer ticket makes every older
// flow stale, and a stale flow changes nothing more: no progress, no files, no error banner, no
// saved settings. So the book on screen always comes from the newest flow that got a result.
import type { MarkdownFile, NativeApi, ReadResult } from "../api/types";
import { setImageFolder } from "../sanitize/local-images";
import type { RenderedFile } from "../render/types";
import { startSave, type UiStore } from "../store";
import { withRecent } from "./recent-folders";

/** What `book.folder` holds while the manual is shown. */
export const MANUAL_LABEL = "(取扱説明書)";
export const LOAD_FAILED = "読み込みに失敗しました";
export const MANUAL_FAILED = "取扱説明書を開けません";

export type RenderFiles = (
  files: MarkdownFile[],
  onProgress?: (done: number, total: number) => void,
) => Promise<RenderedFile[]>;

export interface BookFlowDeps {
  store: Pick<UiStore, "book" | "settings" | "saveSettingsRemote">;
  api: () => Pick<NativeApi, "selectFolder" | "readFolder" | "readManual">;
  renderFiles: RenderFiles;
  /**
   * Called when a flow begins, before anything is read, so that the renderer gets ready meanwhile.
   * A flow that reads without asking the user first waits until it settles (the renderer bounds
   * the wait).
   */
  prepareRendering?: () => Promise<void> | void;
  print: () => void;
}

/** A result record as the reading methods give it; its fields come from the native side. */
export interface BookSource {
  folder?: unknown;
  files?: unknown;
  warnings?: unknown;
  subfolders?: unknown;
}

export interface BookFlows {
  loadBook(result: BookSource): Promise<boolean>;
  openFolder(): Promise<void>;
  /** Opens `folder` as the reader's own choice (it becomes the last folder). */
  openFolderAt(folder: string): Promise<void>;
  reloadFolder(): Promise<void>;
  openManual(): Promise<void>;
  reopenFolder(folder: string): Promise<void>;
  /**
   * Shows `folder` as asked from outside the folder picker (a recent folder, the command line, a
   * drop); a failure shows in the error banner. True when its book is shown.
   */
  openPath(folder: string): Promise<boolean>;
  printBook(): void;
}

function failureText(result: ReadResult, fallback: string): string {
  return "error" in result && result.error ? result.error : fallback;
}

export function createBookFlows(deps: BookFlowDeps): BookFlows {
  const { store } = deps;
  const book = store.book;
  let lastTicket = 0;
  let claimedTicket = 0;
  let running = 0;

  function begin(): { ticket: number; ready: Promise<void> } {
    // A renderer that fails to get ready renders on the page; the flow goes on either way.
    const ready = Promise.resolve(deps.prepareRendering?.()).then(
      () => undefined,
      () => undefined,
    );
    // The progress line belongs to the book being loaded: until this flow has files to render it
    // must not show the last book's count ("200 / 200" while the folder is read again or the
    // folder picker is open). A flow that is still rendering keeps its count.
    if (running === 0) book.progress = { done: 0, total: 0 };
    running += 1;
    book.loading = true;
    return { ticket: ++lastTicket, ready };
  }

  function end(): void {
    running -= 1;
    // With overlapping flows the line stays up until the last one has ended.
    if (running === 0) book.loading = false;
  }

  const isStale = (ticket: number): boolean => ticket < claimedTicket;

  function showError(ticket: number, text: string): void {
    if (!isStale(ticket)) book.error = text;
  }

  /** Shows a result as the book; false when a newer flow took the book over meanwhile. */
  async function show(ticket: number, result: BookSource): Promise<boolean> {
    if (isStale(ticket)) return false;
    claimedTicket = ticket;
    const files = Array.isArray(result.files) ? (result.files as MarkdownFile[]) : [];
    book.folder = typeof result.folder === "string" ? result.folder : "";
    setImageFolder(book.folder);
    book.warnings = Array.isArray(result.warnings) ? (result.warnings as string[]) : [];
    const subfolders: unknown[] = Array.isArray(result.subfolders) ? result.subfolders : [];
    book.subfolders = subfolders.filter((name): name is string => typeof name === "string");
    book.error = "";
    book.progress = { done: 0, total: files.length };
    const rendered = await deps.renderFiles(files, (done, total) => {
      if (claimedTicket === ticket) book.progress = { done, total };
    });
    if (claimedTicket !== ticket) return false;
    book.files = rendered;
    book.progress = { done: files.length, total: files.length };
    book.activeId = rendered[0]?.fileId ?? "";
    return true;
  }

  /** Runs one flow between begin and end; a failure inside rendering ends it quietly. */
  async function run(flow: (ticket: number, ready: Promise<void>) => Promise<void>): Promise<void> {
    const { ticket, ready } = begin();
    try {
      await flow(ticket, ready);
    } catch (failure) {
      console.error("showing the book failed", failure);
    } finally {
      end();
    }
  }

  const loadBook = async (result: BookSource): Promise<boolean> => {
    let shown = false;
    await run(async (ticket) => {
      shown = await show(ticket, result);
    });
    return shown;
  };

  const openFolder = (): Promise<void> =>
    openChosen(() => {
      // The picker opens where the reader is (home while the manual or nothing is shown).
      const here = book.folder === MANUAL_LABEL ? "" : book.folder;
      return deps.api().selectFolder(here);
    });
  const openFolderAt = async (folder: string): Promise<void> => {
    await openPath(folder);
  };

  function openChosen(read: () => Promise<ReadResult>): Promise<void> {
    return run(async (ticket) => {
      book.error = "";
      const result = await read();
      if (!result || ("canceled" in result && result.canceled)) return;
      if (!result.ok) return showError(ticket, failureText(result, LOAD_FAILED));
      if (!(await show(ticket, result))) return;
      remember(typeof result.folder === "string" ? result.folder : "");
    });
  }

  /** Keeps a folder just shown as the last one and at the head of the recent ones. */
  function remember(folder: string): void {
    store.settings.lastFolder = folder;
    store.settings.hasOpenedFolder = true;
    store.settings.recentFolders = withRecent(store.settings.recentFolders, folder);
    startSave(store);
  }

  const openPath = async (folder: string): Promise<boolean> => {
    let shown = false;
    await run(async (ticket, ready) => {
      book.error = "";
      await ready;
      const result = await deps.api().readFolder(folder);
      if (!result.ok) return showError(ticket, failureText(result, LOAD_FAILED));
      shown = await show(ticket, result);
      if (shown) remember(typeof result.folder === "string" ? result.folder : folder);
    });
    return shown;
  };

  const openManual = (): Promise<void> =>
    run(async (ticket, ready) => {
      await ready;
      const result = await deps.api().readManual();
      if (!result.ok) return showError(ticket, failureText(result, MANUAL_FAILED));
      await show(ticket, {
        folder: MANUAL_LABEL,
        files: result.files,
        warnings: Array.isArray(result.warnings) ? result.warnings : [],
      });
    });

  const reloadFolder = async (): Promise<void> => {
    // The manual's label is no path: reloading the manual reads the manual again.
    if (book.folder === MANUAL_LABEL) return openManual();
    const folder = book.folder || store.settings.lastFolder;
    if (!folder) {
      void openFolder();
      return;
    }
    await run(async (ticket, ready) => {
      book.error = "";
      await ready;
      const result = await deps.api().readFolder(folder);
      if (!result.ok) return showError(ticket, failureText(result, LOAD_FAILED));
      await show(ticket, result);
    });
  };

  const reopenFolder = (folder: string): Promise<void> =>
    run(async (ticket, ready) => {
      // A failed reopening at start shows nothing: the view stays empty.
      await ready;
      const result = await deps.api().readFolder(folder);
      if (result.ok) await show(ticket, result);
    });

  return {
    loadBook,
    openFolder,
    openFolderAt,
    reloadFolder,
    openManual,
    reopenFolder,
    openPath,
    printBook: () => deps.print(),
  };
}
