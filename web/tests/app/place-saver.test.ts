import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PLACE_SAVE_DELAY_MS, createPlaceSaver } from "../../src/app/place-saver";
import { defaultSettings } from "../../src/store";
import type { FolderPlace } from "../../src/view/reading-place";

function saver(places: Array<FolderPlace | null>, save = vi.fn(() => Promise.resolve())) {
  const settings = defaultSettings();
  const instance = createPlaceSaver({
    place: () => places.shift() ?? null,
    store: { settings, saveSettingsRemote: save },
  });
  return { instance, settings, save };
}

const here: FolderPlace = { folder: "/d", id: "a--b", offset: 12 };

describe("createPlaceSaver", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves the place once the view has rested, not while it moves", () => {
    const { instance, settings, save } = saver([here]);
    instance.moved();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS - 1);
    instance.moved();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS - 1);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledTimes(1);
    expect(settings.lastPlace).toEqual(here);
  });

  it.each([
    ["no place", [null]],
    ["the place already kept", [here, { ...here }]],
  ])("saves nothing for %s", (_name, places) => {
    const { instance, save } = saver([...places]);
    instance.moved();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS);
    save.mockClear();
    instance.moved();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS);
    expect(save).not.toHaveBeenCalled();
  });

  it("keeps quiet about a failed save and saves nothing after stop", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { instance, save } = saver(
      [here, { ...here, offset: 3 }],
      vi.fn(() => Promise.reject(new Error("no disk"))),
    );
    instance.moved();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS);
    await Promise.resolve();
    expect(warn).toHaveBeenCalled();
    instance.moved();
    instance.stop();
    vi.advanceTimersByTime(PLACE_SAVE_DELAY_MS);
    expect(save).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });
});
