import { afterEach, describe, expect, it, vi } from "vitest";
import { htmlParts } from "../../src/sanitize/lazy-html";
import { renderFile } from "../../src/render/render-files";
import * as sanitize from "../../src/sanitize/sanitize";
import {
  PAUSE_MS,
  QUIET_MS,
  SLICE_MS,
  START_DELAY_MS,
  SanitiseAhead,
} from "../../src/view/sanitise-ahead";

/** A clock whose time moves only by sanitising (2 ms a part) and by running what is due. */
function clock() {
  let time = 0;
  let due: { at: number; callback: () => void } | null = null;
  return {
    now: () => time,
    later: (callback: () => void, ms: number) => (due = { at: time + ms, callback }),
    cancel: () => (due = null),
    spend: (ms: number) => (time += ms),
    /** Runs what is due next; returns the pause before it, or null when nothing is due. */
    next(): number | null {
      const job = due;
      if (!job) return null;
      const pause = job.at - time;
      time = job.at;
      due = null;
      job.callback();
      return pause;
    },
  };
}

// Many paragraphs make many parts, each sanitised on its own.
const book = ["a", "b", "c"].map((name, index) =>
  renderFile({
    name: `${name}.md`,
    path: `/ahead/${name}.md`,
    content: Array.from(
      { length: 400 },
      (_, k) => `Paragraph ${index}-${k} ${"x ".repeat(40)}\n`,
    ).join("\n"),
  }),
);

afterEach(() => vi.restoreAllMocks());

describe("SanitiseAhead", () => {
  it("makes every part in short slices once the book has rested, pausing between them", () => {
    const c = clock();
    vi.spyOn(sanitize, "sanitizeHtml").mockImplementation((html: string) => {
      c.spend(2);
      return html;
    });
    const ahead = new SanitiseAhead(book, c);
    expect(c.next()).toBe(START_DELAY_MS);
    const pauses: number[] = [];
    let slices = 1;
    for (let pause = c.next(); pause !== null; pause = c.next()) {
      pauses.push(pause);
      slices += 1;
    }
    expect(ahead.done).toBe(true);
    expect(slices).toBeGreaterThan(2);
    expect(new Set(pauses)).toEqual(new Set([PAUSE_MS]));
    // Each part was made once and is kept: reading it again sanitises nothing.
    const calls = vi.mocked(sanitize.sanitizeHtml).mock.calls.length;
    const total = book.reduce((sum, file) => sum + htmlParts(file).partCount, 0);
    expect(calls).toBe(total);
    for (const file of book) htmlParts(file).part(0);
    expect(vi.mocked(sanitize.sanitizeHtml).mock.calls.length).toBe(calls);
    // A slice ends once it has taken its time (a part may overrun it by one part's cost).
    expect(calls / slices).toBeLessThanOrEqual(SLICE_MS / 2 + 1);
  });

  it("does the work asked for each file first, in order, then sanitises", () => {
    const c = clock();
    const order: string[] = [];
    vi.spyOn(sanitize, "sanitizeHtml").mockImplementation((html: string) => {
      order.push("sanitise");
      c.spend(2);
      return html;
    });
    const files = ["e", "f"].map((name) =>
      renderFile({ name: `${name}.md`, path: `/ahead/${name}.md`, content: `# ${name}\n\ntext` }),
    );
    new SanitiseAhead(files, c, (index) => {
      order.push(`file ${index}`);
      c.spend(1);
    });
    while (c.next() !== null);
    expect(order.slice(0, 3)).toEqual(["file 0", "file 1", "sanitise"]);
    expect(order.filter((step) => step.startsWith("file"))).toHaveLength(2);
  });

  it("waits while the reader is busy, and does nothing once stopped", () => {
    const c = clock();
    vi.spyOn(sanitize, "sanitizeHtml").mockImplementation((html: string) => html);
    const files = [renderFile({ name: "d.md", path: "/ahead/d.md", content: "# D\n\ntext" })];
    const ahead = new SanitiseAhead(files, c);
    c.spend(START_DELAY_MS - 100);
    ahead.busy();
    expect(c.next()).toBe(100);
    expect(c.next()).toBe(QUIET_MS - 100);
    expect(ahead.done).toBe(true);

    const stopped = new SanitiseAhead(book.slice(0, 1), c);
    stopped.stop();
    expect(c.next()).toBeNull();
    expect(stopped.done).toBe(false);
  });
});
