import { describe, expect, it } from "vitest";
import { TextCache } from "../../src/util/text-cache";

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
