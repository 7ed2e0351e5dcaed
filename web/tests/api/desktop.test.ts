import { beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport } from "../../src/api/bridge";
import { foldersExist, openRequestOf, takeOpenRequest } from "../../src/api/desktop";
import { FakeTransport } from "../../src/api/fake-transport";

let shell: FakeTransport;

beforeEach(() => {
  shell = new FakeTransport();
  setTransport(shell);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

describe("desktop services", () => {
  it.each([
    [
      { folder: "/books", file: "a.md" },
      { folder: "/books", file: "a.md" },
    ],
    [{ folder: "/books" }, { folder: "/books", file: "" }],
    [{ folder: "" }, null],
    [null, null],
    ["/books", null],
  ])("reads the request %j as %j", (reply, expected) => {
    expect(openRequestOf(reply)).toEqual(expected);
  });

  it("takes a request through the shell, and none where the shell has no such service", async () => {
    shell.services.take_open_request = () => ({ folder: "/books", file: "" });
    expect(await takeOpenRequest()).toEqual({ folder: "/books", file: "" });
    delete shell.services.take_open_request;
    expect(await takeOpenRequest()).toBeNull();
  });

  it("takes every folder as existing when the shell cannot tell", async () => {
    shell.services.folders_exist = () => [true, false];
    expect(await foldersExist(["/a", "/b"])).toEqual([true, false]);
    shell.services.folders_exist = () => [true];
    expect(await foldersExist(["/a", "/b"])).toEqual([true, true]);
    delete shell.services.folders_exist;
    expect(await foldersExist(["/a"])).toEqual([true]);
  });
});
