// The native side's desktop services: requests to open a path from outside the page (the command
// line, another start of the program, a drop), the web view's zoom, following a folder's files,
// and which folders still exist. Each degrades quietly where the shell does not offer it (in a
// plain browser).
import * as bridge from "./bridge";

/** A path the page is asked to show: the folder to read and the file to land on ("" for none). */
export interface OpenRequest {
  folder: string;
  file: string;
}

/** The event that says a request waits; the page then takes it. */
export const OPEN_REQUEST_EVENT = "app:open-request";
/** The event that says the followed folder's Markdown files changed and have settled. */
export const FOLDER_CHANGED_EVENT = "folder:changed";

/** The request of a reply, when it is one. */
export function openRequestOf(reply: unknown): OpenRequest | null {
  if (typeof reply !== "object" || reply === null) return null;
  const { folder, file } = reply as Record<string, unknown>;
  if (typeof folder !== "string" || folder === "") return null;
  return { folder, file: typeof file === "string" ? file : "" };
}

async function quietly<T>(call: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await call();
  } catch (failure) {
    console.warn("a desktop service failed", bridge.errorText(failure));
    return fallback;
  }
}

/** Takes the waiting open request, if any; each is given out once. */
export function takeOpenRequest(): Promise<OpenRequest | null> {
  return quietly(async () => openRequestOf(await bridge.callService("take_open_request")), null);
}

export function setZoom(level: number): Promise<void> {
  return quietly(async () => void (await bridge.callService("set_zoom", { level })), undefined);
}

/** Follows the Markdown files of `folder` ("" stops following). */
export function watchFolder(folder: string): Promise<void> {
  return quietly(
    async () => void (await bridge.callService("watch_folder", { folder })),
    undefined,
  );
}

/** For each folder, whether it is an existing folder; all true when the shell cannot tell. */
export function foldersExist(folders: readonly string[]): Promise<boolean[]> {
  const unknown = folders.map(() => true);
  return quietly(async () => {
    const reply = await bridge.callService("folders_exist", { folders: [...folders] });
    return Array.isArray(reply) && reply.length === folders.length
      ? reply.map((exists) => exists === true)
      : unknown;
  }, unknown);
}
