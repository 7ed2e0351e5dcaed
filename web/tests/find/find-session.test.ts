import { describe, expect, it, vi } from "vitest";
import { BookText } from "../../src/find/book-text";
import { findKeyAction } from "../../src/find/find-keys";
import {
  countLabel,
  type FindPage,
  FindSession,
  type FindState,
  type MatchRef,
} from "../../src/find/find-session";

// Matches of "abc": file 0 has 2, file 1 none, file 2 has 1 (full-width), file 3 has 2.
const FILES = [
  "<p>abc and ABC</p>",
  "<p>nothing here</p>",
  "<p>ＡＢＣ</p>",
  "<p>Abc, then <b>abc</b></p>",
].map((html) => ({ html }));

function start(readerAt: MatchRef = { file: 0, occurrence: 0 }) {
  const shown: string[] = [];
  const page: FindPage = {
    readerAt: () => readerAt,
    show: (query, current) =>
      shown.push(`show ${query} ${current ? `${current.file}:${current.occurrence}` : "-"}`),
    go: (query, current) => {
      shown.push(`go ${query} ${current.file}:${current.occurrence}`);
      return true;
    },
    clear: () => shown.push("clear"),
  };
  const states: FindState[] = [];
  let waiting: ((state: FindState) => void) | null = null;
  const session = new FindSession(
    new BookText(FILES),
    page,
    (state) => {
      states.push(state);
      if (state.total !== null) waiting?.(state);
    },
    0,
  );
  /** The next counted state. */
  const counted = () => new Promise<FindState>((resolve) => (waiting = resolve));
  const label = () => countLabel(states.at(-1) as FindState);
  return { session, shown, states, counted, label };
}

describe("FindSession", () => {
  it("counts every file's matches and starts at the first match at the reader's place", async () => {
    const { session, shown, counted, label } = start({ file: 1, occurrence: 0 });
    session.setQuery("ABC");
    await counted();
    expect(label()).toBe("3 / 5");
    // The view goes there in a task of its own, after the count is shown.
    expect(shown).toEqual([]);
    await vi.waitFor(() => expect(shown).toEqual(["go abc 2:0"]));
  });

  it("steps through the matches across files and round the ends of the book", () => {
    const { session, shown, counted, label } = start({ file: 3, occurrence: 1 });
    session.setQuery("abc");
    return counted().then(() => {
      const seen = [label()];
      for (const step of [1, 1, -1, -1, -1] as const) {
        session.step(step);
        seen.push(`${label()} ${shown.at(-1)?.split(" ").at(-1)}`);
      }
      expect(seen).toEqual([
        "5 / 5",
        "1 / 5 0:0",
        "2 / 5 0:1",
        "1 / 5 0:0",
        "5 / 5 3:1",
        "4 / 5 3:0",
      ]);
    });
  });

  it("takes the steps asked for while it counted once it is done", async () => {
    const { session, counted, label } = start();
    session.setQuery("abc");
    session.step(1);
    session.step(1);
    await counted();
    expect(label()).toBe("3 / 5");
  });

  it("reports nothing of an older query once the reader typed on", async () => {
    const { session, states, counted, label } = start();
    session.setQuery("abc");
    session.setQuery("abc and");
    await counted();
    expect(label()).toBe("1 / 1");
    expect(states.filter((state) => state.total !== null)).toHaveLength(1);
  });

  it.each([
    ["no match", "xyz", "見つかりません", "show xyz -"],
    ["an empty query", "", "", "clear"],
    ["only spaces", "  ", "", "clear"],
  ])("with %s it says so and marks nothing", async (_case, query, said, last) => {
    const { session, shown, counted, label } = start();
    session.setQuery(query);
    if (query.trim() !== "") await counted();
    expect(label()).toBe(said);
    expect(shown.at(-1)).toBe(last);
    session.step(1);
    expect(shown.filter((entry) => entry.startsWith("go"))).toEqual([]);
  });
});

describe("FindSession warm-up", () => {
  it("goes on making the texts while the reader types", async () => {
    const files = Array.from({ length: 400 }, (_, n) => ({
      html: `<p>${"word ".repeat(400)}${n}</p>`,
    }));
    const page: FindPage = {
      readerAt: () => ({ file: 0, occurrence: 0 }),
      show: () => {},
      go: () => true,
      clear: () => {},
    };
    const text = new BookText(files);
    // Typing never pauses long enough for a count here.
    const session = new FindSession(text, page, () => {}, 60_000);
    session.warmUp();
    session.setQuery("w");
    session.setQuery("wo");
    await vi.waitFor(() => expect(text.has(399)).toBe(true), { timeout: 20_000 });
    session.stop();
  });
});

describe("findKeyAction", () => {
  it.each([
    [{ key: "Enter" }, "next"],
    [{ key: "Enter", shiftKey: true }, "previous"],
    [{ key: "F3" }, "next"],
    [{ key: "F3", shiftKey: true }, "previous"],
    [{ key: "Escape" }, "close"],
    [{ key: "Enter", isComposing: true }, null],
    [{ key: "Enter", keyCode: 229 }, null],
    [{ key: "a" }, null],
  ])("%j -> %s", (event, action) => {
    expect(findKeyAction({ shiftKey: false, isComposing: false, keyCode: 0, ...event })).toBe(
      action,
    );
  });
});
