import { afterEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../../src/api/bridge";
import { createWebKitTransport, hasWebKitBridge } from "../../src/api/transport";

// A stand-in for the shell's script message handlers "qm" and "qmpart": replies from a table,
// wrapped as the page asks, rejecting with an Error whose message is the error text, as WebKit
// does for an error reply. A reply given as `Parted` goes out in those parts.
class Parted {
  constructor(readonly parts: unknown[][]) {}
}
function fakeShell(replies: Record<string, unknown>) {
  const posted: unknown[] = [];
  const kept = new Map<number, unknown[][]>();
  const postMessage = vi.fn((message: { kind: string; name: string; args: unknown }) => {
    posted.push(message);
    const key = `${message.kind}:${message.name}`;
    const reply = replies[key];
    if (reply instanceof Parted) {
      kept.set(kept.size + 1, reply.parts);
      return Promise.resolve({ parts: kept.size, count: reply.parts.length });
    }
    if (key in replies) return Promise.resolve({ value: reply });
    return Promise.reject(new Error(`no such ${message.kind}: ${message.name}`));
  });
  const takePart = vi.fn(({ parts, index }: { parts: number; index: number }) => {
    const part = kept.get(parts)?.[index];
    return part ? Promise.resolve(part) : Promise.reject(new Error("reply part expired"));
  });
  const win = {
    webkit: { messageHandlers: { qm: { postMessage }, qmpart: { postMessage: takePart } } },
    print: vi.fn(),
  };
  return { win: win as unknown as Window, posted, print: win.print, takePart };
}

afterEach(() => vi.restoreAllMocks());

describe("WebKit transport", () => {
  it("is detected only when the qm handler is registered", () => {
    expect(hasWebKitBridge(fakeShell({}).win)).toBe(true);
    expect(hasWebKitBridge({ webkit: { messageHandlers: {} } } as unknown as Window)).toBe(false);
    expect(hasWebKitBridge({} as Window)).toBe(false);
  });

  it("posts commands and services and hands back values and error texts", async () => {
    const shell = fakeShell({
      "command:md_read_folder": { folder: "/x", files: [], warnings: [] },
      "service:pick_folder": "/x",
      "service:ask_confirm": true,
      "service:app_version": "1.2.3",
    });
    bridge.setTransport(createWebKitTransport(shell.win));
    expect(await bridge.invokeCommand("md_read_folder", { folder: "/x" })).toEqual({
      folder: "/x",
      files: [],
      warnings: [],
    });
    expect(await bridge.pickFolder("t")).toBe("/x");
    expect(
      await bridge.askConfirm("m", { title: "t", okLabel: "ダウンロード", cancelLabel: "後で" }),
    ).toBe(true);
    expect(await bridge.appVersion()).toBe("1.2.3");
    await expect(bridge.invokeCommand("app_quit")).rejects.toBe("no such command: app_quit");
    await expect(bridge.showMessage("m", { title: "t", kind: "warning" })).rejects.toBe(
      "no such service: show_message",
    );
    bridge.printPage();
    expect(shell.print).toHaveBeenCalledTimes(1);
    expect(shell.posted).toEqual([
      { kind: "command", name: "md_read_folder", args: { folder: "/x" }, parts: true },
      { kind: "service", name: "pick_folder", args: { title: "t", start: "" }, parts: true },
      {
        kind: "service",
        name: "ask_confirm",
        args: {
          message: "m",
          kind: "info",
          title: "t",
          okLabel: "ダウンロード",
          cancelLabel: "後で",
        },
        parts: true,
      },
      { kind: "service", name: "app_version", args: {}, parts: true },
      { kind: "command", name: "app_quit", args: {}, parts: true },
      {
        kind: "service",
        name: "show_message",
        args: { message: "m", title: "t", kind: "warning" },
        parts: true,
      },
    ]);
  });

  it("takes a long reply part after part and rebuilds its value", async () => {
    const shell = fakeShell({
      "command:md_read_folder": new Parted([
        [
          [0, ""],
          [2, "folder", "/x"],
          [1, "files"],
          [2, "", { name: "a.md", path: "/x/a.md", content: "# A" }],
        ],
        [[0, ""], [2, "name", "b.md"], [2, "content", "本文"], [3], [3], [2, "warnings", []], [3]],
      ]),
      "command:md_read_manual": new Parted([
        [
          [0, ""],
          [2, "folder", "/m"],
        ],
      ]),
    });
    bridge.setTransport(createWebKitTransport(shell.win));
    expect(await bridge.invokeCommand("md_read_folder", { folder: "/x" })).toEqual({
      folder: "/x",
      files: [
        { name: "a.md", path: "/x/a.md", content: "# A" },
        { name: "b.md", content: "本文" },
      ],
      warnings: [],
    });
    expect(shell.takePart.mock.calls).toEqual([[{ parts: 1, index: 0 }], [{ parts: 1, index: 1 }]]);
    // A reply whose parts do not close what they open, or whose parts expired, fails the command.
    await expect(bridge.invokeCommand("md_read_manual")).rejects.toBe("reply part invalid");
    shell.takePart.mockRejectedValueOnce(new Error("reply part expired"));
    await expect(bridge.invokeCommand("md_read_folder", { folder: "/x" })).rejects.toBe(
      "reply part expired",
    );
  });

  it("delivers __qmDispatch events to subscribers until they end", async () => {
    const shell = fakeShell({});
    bridge.setTransport(createWebKitTransport(shell.win));
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = await bridge.listen("menu:reload", first);
    await bridge.listen("menu:reload", second);
    const dispatch = shell.win.__qmDispatch!;
    expect(dispatch("menu:reload", "null")).toBe(true);
    expect(dispatch("menu:reload", '{"a":[1]}')).toBe(true);
    expect(dispatch("menu:print", "null")).toBe(true);
    stopFirst();
    dispatch("menu:reload", "not json");
    expect(first.mock.calls).toEqual([[null], [{ a: [1] }]]);
    expect(second.mock.calls).toEqual([[null], [{ a: [1] }], ["not json"]]);
  });

  it("a throwing handler does not keep the others from their event", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const shell = fakeShell({});
    bridge.setTransport(createWebKitTransport(shell.win));
    const after = vi.fn();
    await bridge.listen("menu:manual", () => {
      throw new Error("boom");
    });
    await bridge.listen("menu:manual", after);
    expect(shell.win.__qmDispatch!("menu:manual", "null")).toBe(true);
    expect(after).toHaveBeenCalledTimes(1);
  });
});

describe("bridge", () => {
  it("pickFolder treats an empty path as cancelled", async () => {
    bridge.setTransport(createWebKitTransport(fakeShell({ "service:pick_folder": "" }).win));
    expect(await bridge.pickFolder("t")).toBeNull();
  });

  it.each([
    ["a string", "text", "text"],
    ["an Error", new Error("message"), "message"],
    ["anything else", 42, "42"],
  ])("errorText of %s", (_, failure, text) => {
    expect(bridge.errorText(failure)).toBe(text);
  });
});
