// Its native half: native/shell/page_bridge.h, the commands native/services/command_table.cpp.
// The one module that talks to the native side. Everything above it (the page-side API, the
// update check) calls these functions; the transport underneath is chosen once at start-up.
import type { Args, ServiceName, Transport } from "./transport";

let current: Transport | null = null;

/** Sets the transport every later call goes through. */
export function setTransport(transport: Transport): void {
  current = transport;
}

function transport(): Transport {
  if (!current) throw "no native transport has been set";
  return current;
}

/** The text of a failure: a string as it is, an Error's message, anything else as text. */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/** Runs `call` and turns whatever it throws or rejects with into the failure's text. */
async function asText<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (failure) {
    throw errorText(failure);
  }
}

/** Runs a native command; resolves with its JSON value, rejects with its error text (a string). */
export function invokeCommand<T = unknown>(name: string, args: Args = {}): Promise<T> {
  return asText(() => transport().command(name, args) as Promise<T>);
}

/**
 * Subscribes to a native event; resolves, once the subscription is in place, to a function that
 * ends it. The handler receives the event's payload.
 */
export function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  return asText(() => transport().subscribe(event, handler));
}

/** Calls a shell service by name; rejects with the failure's text (a string). */
export function callService(name: ServiceName, args: Args = {}): Promise<unknown> {
  return asText(() => transport().service(name, args));
}

/**
 * Shows the shell's folder picker, opening in `start` when that folder exists; resolves to the
 * chosen path, or null when cancelled.
 */
export async function pickFolder(title: string, start = ""): Promise<string | null> {
  const path = await asText(() => transport().service("pick_folder", { title, start }));
  return typeof path === "string" && path !== "" ? path : null;
}

export interface MessageOptions {
  title: string;
  /** "none" leaves the box its default kind. */
  kind?: "warning" | "none";
}

/** Shows a modal box with one OK button; completes when the user closes it. */
export async function showMessage(message: string, options: MessageOptions): Promise<void> {
  const args = { message, title: options.title, kind: options.kind ?? "none" };
  await asText(() => transport().service("show_message", args));
}

export interface ConfirmOptions {
  title: string;
  okLabel: string;
  cancelLabel: string;
}

/** Shows a modal question box with two labelled buttons; true when the confirming one was pressed. */
export async function askConfirm(message: string, options: ConfirmOptions): Promise<boolean> {
  const args = { message, kind: "info", ...options };
  const answer = await asText(() => transport().service("ask_confirm", args));
  return answer === true;
}

/** The application's version text as configured in the shell. */
export async function appVersion(): Promise<string> {
  return String(await asText(() => transport().service("app_version", {})));
}

/** Opens an http or https address in the default browser. */
export async function openUrl(url: string): Promise<void> {
  await asText(() => transport().service("open_url", { url }));
}

/** Opens the web view's print dialog. */
export function printPage(): void {
  transport().print();
}
