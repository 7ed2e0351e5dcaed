import { describe, expect, it } from "vitest";
import { SizedCache, TextCache } from "../../src/util/text-cache";

describe("TextCache", () => {
  it("drops the least recently used entries once keys and values pass the capacity", () => {
    const cache = new TextCache(12);
    cache.set("a", "11111"); // 6
    cache.set("b", "22222"); // 12
    expect(cache.get("a")).toBe("11111"); // "b" is now the oldest
    cache.set("c", "333"); // 4 more: "b" must go
    expect(cache.get("b")).toBeUndefined();
    expect(cache.get("a")).toBe("11111");
    expect(cache.get("c")).toBe("333");
    expect(cache.size).toBe(10);
  });

  it("replaces a key's value without counting it twice, and skips entries over the capacity", () => {
    const cache = new TextCache(8);
    cache.set("k", "1234");
    cache.set("k", "12");
    expect(cache.size).toBe(3);
    cache.set("big", "1234567");
    expect(cache.get("big")).toBeUndefined();
    expect(cache.get("k")).toBe("12");
    cache.clear();
    expect([cache.size, cache.get("k")]).toEqual([0, undefined]);
  });
});

describe("SizedCache", () => {
  it("counts each value by its own measure, and `has` leaves the order of use alone", () => {
    const cache = new SizedCache<{ chars: number }>(10, (value) => value.chars);
    cache.set("a", { chars: 3 }); // 4
    cache.set("b", { chars: 3 }); // 8
    expect(cache.has("a")).toBe(true); // "a" stays the oldest
    cache.set("c", { chars: 2 }); // 3 more: "a" must go
    expect([cache.has("a"), cache.has("b"), cache.has("c")]).toEqual([false, true, true]);
    expect(cache.size).toBe(7);
  });
});
