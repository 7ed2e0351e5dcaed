import { describe, expect, it, vi } from "vitest";
import { createFollower, watchedFolder } from "../../src/app/follow-files";

describe("following the files", () => {
  it.each([
    ["/books", true, "/books"],
    ["/books", false, ""],
    ["(manual)", true, ""],
    ["", true, ""],
  ])("for the folder %j with following %s watches %j", (folder, following, expected) => {
    expect(watchedFolder(folder, following, "(manual)")).toBe(expected);
  });

  it("reloads once per change, and once more for changes during a reload, never overlapping", async () => {
    let release: () => void = () => {};
    let running = 0;
    let most = 0;
    const reload = vi.fn(async () => {
      running += 1;
      most = Math.max(most, running);
      await new Promise<void>((resolve) => (release = resolve));
      running -= 1;
    });
    const follower = createFollower({ following: () => true, reload });
    follower.changed();
    follower.changed();
    follower.changed();
    expect(reload).toHaveBeenCalledTimes(1);
    release();
    await vi.waitFor(() => expect(reload).toHaveBeenCalledTimes(2));
    release();
    await follower.idle();
    expect(reload).toHaveBeenCalledTimes(2);
    expect(most).toBe(1);
  });

  it("does nothing while the switch is off, and goes on after a failed reload", async () => {
    let following = false;
    const reload = vi.fn(() => Promise.reject(new Error("gone")));
    const follower = createFollower({ following: () => following, reload });
    follower.changed();
    expect(reload).not.toHaveBeenCalled();
    following = true;
    vi.spyOn(console, "warn").mockImplementation(() => {});
    follower.changed();
    await follower.idle();
    follower.changed();
    await follower.idle();
    expect(reload).toHaveBeenCalledTimes(2);
  });
});
