import { describe, expect, it } from "vitest";
import { RowGrowth, firstRows, rowCount, sameFiles } from "../../src/sidebar/nav-rows";

const entry = (id: string, headings: number) => ({
  id,
  headings: Array.from({ length: headings }, (_unused, index) => `${id}${index + 1}`),
});
const book = [entry("a", 2), entry("b", 3), entry("c", 1)];

describe("rowCount and firstRows", () => {
  const folded = { b: true };

  it("counts a row per file and per heading of an unfolded file", () => {
    expect(rowCount(book, {})).toBe(9);
    expect(rowCount(book, folded)).toBe(6);
    expect(rowCount([], {})).toBe(0);
  });

  it.each([
    [0, {}, []],
    [1, {}, [["a"]]],
    [2, {}, [["a", "a1"]]],
    [4, {}, [["a", "a1", "a2"], ["b"]]],
    [
      6,
      {},
      [
        ["a", "a1", "a2"],
        ["b", "b1", "b2"],
      ],
    ],
    [4, folded, [["a", "a1", "a2"], ["b"]]],
    [5, folded, [["a", "a1", "a2"], ["b"], ["c"]]],
    [50, folded, [["a", "a1", "a2"], ["b"], ["c", "c1"]]],
  ])("the first %i rows of the book (folded %o)", (limit, folding, rows) => {
    const shown = firstRows<string, (typeof book)[number]>(book, folding, limit);
    expect(shown.map(({ entry, headings }) => [entry.id, ...headings])).toEqual(rows);
  });

  it("tells a reload of the same files from a list of other files", () => {
    expect(sameFiles(book, [...book])).toBe(true);
    expect(sameFiles(book, book.slice(1))).toBe(false);
    expect(sameFiles(book, [book[0]!, book[2]!, book[1]!])).toBe(false);
  });
});

describe("RowGrowth", () => {
  /** A growth whose frames pass only when the test says so. */
  function growth(first = 2, step = 3) {
    const counts: number[] = [];
    const frames: (() => void)[] = [];
    const later = () => new Promise<void>((resolve) => frames.push(resolve));
    const rows = new RowGrowth((count) => counts.push(count), first, step, later);
    const frame = async () => {
      frames.shift()?.();
      await Promise.resolve();
    };
    return { rows, counts, frames, frame };
  }

  it("shows a new list's first rows at once and the rest a share after each frame", async () => {
    const { rows, counts, frames, frame } = growth();
    rows.restart(9);
    expect(counts).toEqual([2]);
    await frame();
    await frame();
    await frame();
    expect(counts).toEqual([2, 5, 8, 9]);
    expect(frames).toHaveLength(0);
  });

  it("adds a step at once, drops rows at once, and keeps the rows of a list as long", async () => {
    const { rows, counts, frames, frame } = growth();
    rows.restart(2);
    rows.follow(4);
    rows.follow(2);
    rows.follow(2);
    rows.follow(10);
    expect(counts).toEqual([2, 4, 2, 5]);
    await frame();
    expect(counts.at(-1)).toBe(8);
    rows.follow(3);
    await frame();
    expect(counts).toEqual([2, 4, 2, 5, 8, 3]);
    expect(frames).toHaveLength(0);
  });

  it("starts other files from the first rows, and stops growing when stopped", async () => {
    const { rows, counts, frame } = growth();
    rows.restart(20);
    await frame();
    rows.restart(20);
    expect(counts).toEqual([2, 5, 2]);
    rows.stop();
    await frame();
    await frame();
    expect(counts).toEqual([2, 5, 2]);
  });
});
