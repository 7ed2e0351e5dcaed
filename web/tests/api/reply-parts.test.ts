import { describe, expect, it } from "vitest";
import { PartAssembler } from "../../src/api/reply-parts";

const assemble = (...parts: unknown[]) => {
  const assembler = new PartAssembler();
  for (const part of parts) assembler.add(part);
  return assembler.value();
};

describe("PartAssembler", () => {
  it("rebuilds nested values as JSON.parse gives them, however the records are parted", () => {
    const records = [
      [0, ""],
      [2, "__proto__", { polluted: true }],
      [1, "list"],
      [1, ""],
      [2, "", 1],
      [3],
      [0, ""],
      [3],
      [2, "", null],
      [3],
      [2, "", "unused key"],
      [3],
    ];
    const expected = JSON.parse(
      '{"__proto__":{"polluted":true},"list":[[1],{},null],"":"unused key"}',
    );
    for (const cut of [1, 4, 11]) {
      const value = assemble(records.slice(0, cut), records.slice(cut)) as Record<string, unknown>;
      expect(value).toEqual(expected);
      expect(Object.getPrototypeOf(value)).toBe(Object.prototype);
      expect(Object.keys(value)).toEqual(["__proto__", "list", ""]);
    }
    expect(assemble([[2, "", "just a string"]])).toBe("just a string");
  });

  it.each([
    ["no records", []],
    ["an object left open", [[0, ""]]],
    ["a close too many", [[2, "", 1], [3]]],
    [
      "a second top-level value",
      [
        [2, "", 1],
        [2, "", 2],
      ],
    ],
    ["an unknown kind", [[7, ""]]],
    ["a key that is not text", [[2, 5, 1]]],
    ["a record that is not a list", [{ kind: 2 }]],
  ])("refuses %s", (_, records) => {
    expect(() => assemble(records)).toThrow("reply part invalid");
  });
});
