// Its native half: native/shell/page_bridge.h and native/platform/gtk/script_bridge.cpp.
/**
 * How the page reaches the native shell, and the wire protocol between the two.
 *
 * Page -> native. The shell registers one script message handler with reply, named "qm". Every
 * request is one call
 *
 *     window.webkit.messageHandlers.qm.postMessage({ kind, name, args })
 *
 * which returns a promise:
 *   - `kind` is "command" for the seven native commands (`db_get_settings`, `db_save_settings`,
 *     `md_read_folder`, `md_read_manual`, `app_exe_dir`, `app_docs_dir`, `app_quit`), or "service"
 *     for a shell service (table below);
 *   - `name` is the command or service name, compared exactly;
 *   - `args` is always a JSON object of named arguments (`{}` when there are none).
 * The promise resolves with the reply as a JSON value (the shell builds it from JSON text, so the
 * page gets objects, strings, booleans or null, never JSON text to parse). A failure rejects the
 * promise with an Error whose `message` is exactly the error text (for a command, the text its
 * body failed with). Anything else the page may not call is answered with an error too.
 *
 * The page's own requests add `parts: true`: the reply then comes wrapped, a short one whole as
 * `{ value }`, a long one (a folder's files) as `{ parts, count }`, whose parts the page takes one
 * by one from a second handler, "qmpart" (see reply-parts.ts).
 *
 * Shell services (`kind: "service"`):
 *
 *   | name           | args                                              | reply                       |
 *   |----------------|---------------------------------------------------|-----------------------------|
 *   | "pick_folder"  | { title }                                         | the chosen folder path as a |
 *   |                |                                                   | string, or null on cancel   |
 *   | "show_message" | { message, title, kind: "warning" | "none" }      | null, once the box closed   |
 *   | "ask_confirm"  | { message, title, kind: "info",                   | true for the confirming     |
 *   |                |   okLabel, cancelLabel }                          | button, false otherwise     |
 *   | "app_version"  | {}                                                | the version text            |
 *   | "open_url"     | { url } (the page sends only http/https URLs)     | null                        |
 *
 * "pick_folder" selects one folder (folders only, no preset start folder); "show_message" is a
 * modal box with one OK button, "ask_confirm" one with exactly the two labelled buttons; "none"
 * means the box's default kind. `message` may hold several lines separated by "\n".
 *
 * Native -> page. The shell delivers an event by evaluating
 *
 *     window.__qmDispatch(eventName, payloadJson)
 *
 * where `payloadJson` is the payload as JSON text (the menu events send "null"). The function
 * returns true, so the evaluated script always has a serialisable result. Subscriptions are kept
 * on the page: the shell sends its events unconditionally and the page drops those nobody listens
 * to, so ending a subscription needs no message to the shell.
 *
 * Printing needs no message either: `window.print()` raises the web view's print signal, whose
 * default handler shows the print dialog.
 */

import { PART_HANDLER_NAME, unwrapReply, type TakePart } from "./reply-parts";

/** A JSON object of named arguments. */
export type Args = Record<string, unknown>;

/** Names of the shell services a transport must answer. */
export type ServiceName =
  | "pick_folder"
  | "show_message"
  | "ask_confirm"
  | "app_version"
  | "open_url"
  | "take_open_request"
  | "set_zoom"
  | "watch_folder"
  | "folders_exist";

/** A handler for one native event; it receives the parsed payload. */
export type EventHandler = (payload: unknown) => void;

/**
 * The road to the native side, swapped as a whole: the WebKit transport in the real window, a
 * fake one in tests and in a plain browser. Rejections may carry an Error or a string; the bridge
 * turns them into the error text.
 */
export interface Transport {
  /** Runs a native command; resolves with its JSON value, rejects with its error text. */
  command(name: string, args: Args): Promise<unknown>;
  /** Calls a shell service; resolves with its reply, rejects with the failure's text. */
  service(name: ServiceName, args: Args): Promise<unknown>;
  /** Starts delivering `event`; resolves, once delivery is in place, to a function that ends it. */
  subscribe(event: string, handler: EventHandler): Promise<() => void>;
  /** Opens the web view's print dialog. */
  print(): void;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __qmDispatch?: (eventName: string, payloadJson: unknown) => boolean;
  }
}

/** The name of the script message handler the shell registers. */
export const MESSAGE_HANDLER_NAME = "qm";

/** Whether the page runs inside the shell's web view, with its message handler registered. */
export function hasWebKitBridge(win: Window): boolean {
  return win.webkit?.messageHandlers?.[MESSAGE_HANDLER_NAME] !== undefined;
}

/**
 * Keeps the page's event subscriptions and hands each event to its handlers. A handler that
 * throws is reported on the console and does not keep the others from running.
 */
export class EventHub {
  private readonly handlers = new Map<string, Set<EventHandler>>();

  subscribe(event: string, handler: EventHandler): () => void {
    // Each subscription is its own entry, so subscribing the same function twice needs two ends.
    const entry: EventHandler = (payload) => handler(payload);
    let set = this.handlers.get(event);
    if (!set) {
      set = new Set();
      this.handlers.set(event, set);
    }
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  dispatch(event: string, payload: unknown): void {
    const set = this.handlers.get(event);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler for ${event} failed`, error);
      }
    }
  }
}

/** Reads the payload the shell sent: JSON text is parsed, anything else is taken as it is. */
export function decodePayload(payloadJson: unknown): unknown {
  if (typeof payloadJson !== "string") return payloadJson ?? null;
  try {
    return JSON.parse(payloadJson) as unknown;
  } catch {
    return payloadJson;
  }
}

/** The transport of the real window; installs `window.__qmDispatch` for the shell's events. */
export function createWebKitTransport(win: Window): Transport {
  const handler = win.webkit?.messageHandlers?.[MESSAGE_HANDLER_NAME];
  if (!handler) throw new Error("the shell's message handler is missing");
  const hub = new EventHub();
  win.__qmDispatch = (eventName, payloadJson) => {
    hub.dispatch(String(eventName), decodePayload(payloadJson));
    return true;
  };
  const parts = win.webkit?.messageHandlers?.[PART_HANDLER_NAME];
  const takePart: TakePart = (request) =>
    parts ? parts.postMessage(request) : Promise.reject(new Error("reply part expired"));
  const request = (kind: "command" | "service", name: string, args: Args) =>
    handler
      .postMessage({ kind, name, args, parts: true })
      .then((reply) => unwrapReply(reply, takePart));
  return {
    command: (name, args) => request("command", name, args),
    service: (name, args) => request("service", name, args),
    subscribe: (event, eventHandler) => Promise.resolve(hub.subscribe(event, eventHandler)),
    print: () => win.print(),
  };
}
