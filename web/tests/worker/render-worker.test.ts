import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MarkdownFile } from "../../src/api/types";
import type { RenderedFile } from "../../src/render/types";
import { highlightCache } from "../../src/markdown/highlight";
import * as markdown from "../../src/markdown/markdown";
import { answerRequest, warmRenderer } from "../../src/worker/render-protocol";
import { RenderPipeline } from "../../src/render/render-files";
import {
  RenderWorkerClient,
  SILENCE_LIMIT_MS,
  STUCK_ERROR,
  startRenderWorker,
  type WorkerLike,
} from "../../src/worker/render-worker-client";
import { MARKDOWN_CASES, generateMarkdown } from "../markdown/fixtures/markdown-corpus";

/**
 * A worker run on this thread: each request is answered by the worker's own handler in a later
 * task (or, `"at once"`, before the page's next step), and both ways go through the structured
 * clone a real worker's messages take. `dieAfter` makes it fail (an error event) instead of
 * answering once it has answered that many requests.
 */
class FakeWorker implements WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  onmessageerror: ((event: MessageEvent) => void) | null = null;
  /** Names of the files sent to be parsed. */
  readonly sent: string[] = [];
  /** Every request in order: a file's name to parse it, "code" to highlight a file's code. */
  readonly requests: string[] = [];
  /** Files whose code was sent to be highlighted. */
  highlighted = 0;
  answered = 0;
  terminated = false;

  constructor(
    private readonly dieAfter = Infinity,
    private readonly answer: "later" | "at once" | "never" = "later",
    /** Stops answering, without an error, once it has answered this many requests. */
    private readonly silentAfter = Infinity,
  ) {}

  postMessage(message: Parameters<WorkerLike["postMessage"]>[0]): void {
    const request = structuredClone(message);
    this.requests.push(request.kind === "parse" ? request.name : "code");
    if (request.kind === "parse") this.sent.push(request.name);
    else this.highlighted += 1;
    // A delay above zero, so these are not counted as the renderer's pauses.
    const schedule = (reply: () => void) =>
      this.answer === "later" ? setTimeout(reply, 1) : queueMicrotask(reply);
    if (this.answer === "never") return;
    schedule(() => {
      if (this.terminated || this.answered >= this.silentAfter) return;
      if (this.answered >= this.dieAfter) {
        this.onerror?.(new ErrorEvent("error"));
        return;
      }
      this.answered += 1;
      const reply = structuredClone(answerRequest(request));
      this.onmessage?.(new MessageEvent("message", { data: reply }));
    });
  }

  terminate(): void {
    this.terminated = true;
  }
}

let pipeline: RenderPipeline;
beforeEach(() => {
  pipeline = new RenderPipeline({ worker: null });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const fence = (word: string, code: string) => "```" + word + "\n" + code + "\n```\n";
const fixtures = join(import.meta.dirname, "..", "markdown", "fixtures");

/** A varied book: the golden fixtures, the parser corpus, awkward code boxes, empty files. */
function book(): MarkdownFile[] {
  const contents = [
    ...readdirSync(fixtures)
      .filter((name) => name.endsWith(".md"))
      .map((name) => readFileSync(join(fixtures, name), "utf8")),
    MARKDOWN_CASES.join("\n\n"),
    generateMarkdown(3, 20_000),
    `<textarea>\n\n${fence("py", "x = 1")}\nafter`,
    `<div class="qm-code-wrap" data-qm-box="forged-0"></div>\n\n${fence("go", "package main")}`,
    fence('we<ird"', "if (a < b) {}") + fence("", "SELECT 1;"),
    "## !!!\n## !!!\n# Install 2\n# Install\n# Install",
    "",
  ];
  const files = contents.map((content, i) => ({
    name: `${String(i).padStart(2, "0")} Part.md`,
    path: `/book/${i}.md`,
    content,
  }));
  // Equal slugs, and a file without content.
  files.push({ name: "Notes.md", path: "/book/Notes.md", content: "# A" });
  files.push({ name: "notes.md", path: "/book/notes.md", content: "# A" });
  files.push({ name: "empty.md", path: "/book/empty.md" } as MarkdownFile);
  return files;
}

/** Renders `files` and notes the progress reports and the zero-delay pauses. */
async function renderLogged(files: MarkdownFile[]) {
  const timeouts = vi.spyOn(globalThis, "setTimeout");
  const progress: number[][] = [];
  const rendered = await pipeline.renderFiles(files, (done, total) => progress.push([done, total]));
  const pauses = timeouts.mock.calls.filter(([, delay]) => (delay ?? 0) === 0).length;
  timeouts.mockRestore();
  return { rendered, progress, pauses };
}

/** Files "f0.md", "f1.md" ... holding a heading each. */
const numberedFiles = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    name: `f${i}.md`,
    path: `/f${i}.md`,
    content: `# File ${i}`,
  }));

describe("rendering in the worker", () => {
  it("gives the same files, progress and pauses as rendering on the page", async () => {
    const files = book();
    const here = await renderLogged(files);
    const fake = new FakeWorker();
    pipeline = new RenderPipeline({ worker: fake });
    const there = await renderLogged(files);
    expect(fake.sent).toHaveLength(files.length);
    expect(there).toEqual(here);
    expect(here.progress).toEqual([
      [5, 13],
      [10, 13],
      [13, 13],
    ]);
  }, 30_000);

  it.each([
    // Fifty files beyond the one the page takes, however small.
    ["small files", 120, 0, [55, 60, 65]],
    // As many as hold a million characters.
    ["files of 40,000 characters", 40, 40_000, [30, 35, 40]],
    // Two batches, however large.
    ["files of 150,000 characters", 25, 150_000, [15, 20, 25]],
  ])(
    "sends %s ahead of the one the page takes, never a whole long book",
    async (_, count, size, firstSent) => {
      const fake = new FakeWorker();
      pipeline = new RenderPipeline({ worker: fake });
      const sentAt: number[] = [];
      const files = numberedFiles(count).map((file) => ({
        ...file,
        content: `${file.content}\n\n${"x".repeat(size)}\n\n${fence("", "let a = 1;")}`,
      }));
      await pipeline.renderFiles(files, () => sentAt.push(fake.sent.length));
      expect(sentAt.slice(0, 3)).toEqual(firstSent);
      expect(sentAt.at(-1)).toBe(count);
      // The first file's code goes to be highlighted right after the first batch: the book
      // cannot open without it.
      expect(fake.requests.slice(0, 6)).toEqual([
        "f0.md",
        "f1.md",
        "f2.md",
        "f3.md",
        "f4.md",
        "code",
      ]);
    },
  );

  it.each([
    ["small files: one batch", 0, 5],
    ["a long first file: that file alone", 20_000, 1],
  ])(
    "hands the book over once parsed, with the opening files' code highlighted (%s)",
    async (_, firstLength, opening) => {
      const files = numberedFiles(8).map((file, i) => ({
        ...file,
        content: `${file.content}\n\n${"x".repeat(i === 0 ? firstLength : 0)}\n\n${fence("", `let f${i} = ${i};`)}`,
      }));
      const fake = new FakeWorker();
      pipeline = new RenderPipeline({ worker: fake });
      const handed: string[] = [];
      const rendered = await pipeline.renderFiles(files, undefined, async (html) => {
        await new Promise((resolve) => setTimeout(resolve, 1));
        handed.push(html);
      });
      // The opening files' code has come back, and the worker has just been given the next file's.
      expect(fake.highlighted).toBe(opening + 1);
      // The start of their HTML (all of a short file) was made and handed over before the book was.
      expect(handed).toHaveLength(opening);
      handed.forEach((start, i) => {
        const whole = rendered[i]!.html;
        expect(whole.startsWith(start)).toBe(true);
        expect(start === whole || start.length >= 8_000).toBe(true);
      });
      if (firstLength > 0) expect(handed[0]!.length).toBeLessThan(rendered[0]!.html.length);
      // The last file is read before the worker gets to it: the page highlights it itself.
      const last = rendered[7]!.html;
      await vi.waitFor(() => expect(fake.answered).toBe(8 + 7));
      // Opening the same book again hands nothing over: those files were made before.
      handed.length = 0;
      await pipeline.renderFiles(files, undefined, async (html) => void handed.push(html));
      expect(handed).toEqual([]);
      pipeline = new RenderPipeline({ worker: null });
      const here = await pipeline.renderFiles(files);
      expect([...rendered.slice(0, 7).map((file) => file.html), last]).toEqual(
        here.map((file) => file.html),
      );
    },
  );

  it("makes the opening files' HTML only after a pause, so the progress line moves first", async () => {
    // Replies come a task apart, as from a real worker.
    pipeline = new RenderPipeline({ worker: new FakeWorker() });
    const log: string[] = [];
    await pipeline.renderFiles(
      numberedFiles(12),
      (done) => log.push(`progress ${done}`),
      async () => void log.push("opening"),
    );
    expect(log[0]).toBe("progress 5");
    expect(log).toContain("opening");
  });

  it("sends no file that is already rendered", async () => {
    const files = book().slice(0, 6);
    const fake = new FakeWorker();
    pipeline = new RenderPipeline({ worker: fake });
    const first = await pipeline.renderFiles(files);
    const sent = fake.sent.length;
    expect(
      await pipeline.renderFiles([...files, { name: "new.md", path: "/new.md", content: "x" }]),
    ).toEqual([
      ...first,
      expect.objectContaining({ name: "new.md", html: expect.stringContaining("<p>x</p>") }),
    ]);
    expect(fake.sent.slice(sent)).toEqual(["new.md"]);
  });

  it("shows a file that fails in the worker as an error block, and the others as always", async () => {
    const files = numberedFiles(12);
    const whole = await pipeline.renderFiles(files);
    pipeline = new RenderPipeline({ worker: new FakeWorker() });
    const original = markdown.parseMarkdownInParts;
    vi.spyOn(markdown, "parseMarkdownInParts").mockImplementation((source, renderer, minPart) => {
      if (source === "# File 7") throw new Error("parse failed");
      return original(source, renderer, minPart);
    });
    const rendered = await pipeline.renderFiles(files);
    expect((rendered[7] as RenderedFile).html).toContain("parse failed");
    expect(rendered.filter((_file, i) => i !== 7)).toEqual(whole.filter((_file, i) => i !== 7));
  });

  it("keeps overlapping calls apart", async () => {
    pipeline = new RenderPipeline({ worker: new FakeWorker() });
    const files = book();
    const [whole, part] = await Promise.all([
      pipeline.renderFiles(files),
      pipeline.renderFiles(files.slice(3, 9)),
    ]);
    expect(part).toEqual(whole.slice(3, 9));
    expect(whole.map((file) => file.name)).toEqual(files.map((file) => file.name));
  }, 30_000);

  it.each([["fails to start", 0]])(
    "renders on the page when the worker %s, with the same result",
    async (_, dieAfter) => {
      const files = book();
      const here = await renderLogged(files);
      const fake = new FakeWorker(dieAfter);
      pipeline = new RenderPipeline({ worker: fake });
      expect(await renderLogged(files)).toEqual(here);
      expect(fake.terminated).toBe(true);
      // Later books do not wait for it.
      pipeline.cache.clear();
      const sent = fake.sent.length;
      expect(await pipeline.renderFiles(files.slice(0, 3))).toEqual(here.rendered.slice(0, 3));
      expect(fake.sent).toHaveLength(sent);
    },
    30_000,
  );
});

describe("a worker that stops answering", () => {
  it.each([
    ["dies", new FakeWorker(4)],
    ["falls silent", new FakeWorker(Infinity, "later", 4)],
  ])(
    "that %s fails only the file it was on, and a fresh worker renders the rest",
    async (_, stuck) => {
      const files = numberedFiles(12);
      const whole = await pipeline.renderFiles(files);
      vi.useFakeTimers();
      const fresh = new FakeWorker();
      pipeline = new RenderPipeline({ worker: stuck, restart: () => fresh });
      const rendering = pipeline.renderFiles(files);
      await vi.advanceTimersByTimeAsync(SILENCE_LIMIT_MS);
      await vi.runAllTimersAsync();
      const rendered = await rendering;
      vi.useRealTimers();
      expect(stuck.terminated).toBe(true);
      expect((rendered[4] as RenderedFile).html).toContain(STUCK_ERROR);
      expect(fresh.sent).not.toContain("f4.md");
      expect(fresh.sent).toContain("f11.md");
      expect(rendered.filter((_file, i) => i !== 4)).toEqual(whole.filter((_file, i) => i !== 4));
    },
  );

  it("that says it is working between slices is not stuck, however long the work", async () => {
    vi.useFakeTimers();
    const worker: WorkerLike = {
      onmessage: null,
      onerror: null,
      onmessageerror: null,
      postMessage: vi.fn(),
      terminate: vi.fn(),
    };
    const client = new RenderWorkerClient(worker, () => null);
    const say = (data: unknown) => worker.onmessage?.(new MessageEvent("message", { data }));
    say({ ready: true });
    const reply = client.highlight({ nonce: "n", sources: [] });
    for (let slice = 0; slice < 5; slice += 1) {
      await vi.advanceTimersByTimeAsync(SILENCE_LIMIT_MS - 1);
      say({ alive: true });
    }
    expect(worker.terminate).not.toHaveBeenCalled();
    const boxes = { nonce: "n", raw: [], serialised: [], trusted: true };
    say({ id: 0, ok: true, boxes, highlightMs: 1 });
    expect(await reply).toEqual({ id: 0, ok: true, boxes, highlightMs: 1 });
    vi.useRealTimers();
  });

  it("that never started is given up, and the page renders instead", async () => {
    vi.useFakeTimers();
    const files = numberedFiles(7);
    const silent = new FakeWorker(Infinity, "never");
    pipeline = new RenderPipeline({ worker: silent });
    const rendering = pipeline.renderFiles(files);
    await vi.advanceTimersByTimeAsync(SILENCE_LIMIT_MS - 1);
    expect(silent.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    const rendered = await rendering;
    vi.useRealTimers();
    expect(silent.terminated).toBe(true);
    pipeline = new RenderPipeline({ worker: null });
    expect(rendered).toEqual(await pipeline.renderFiles(files));
  });
});

describe("starting the worker", () => {
  it("gives no worker where workers are missing or cannot be made", () => {
    expect(typeof Worker).toBe("undefined");
    expect(startRenderWorker()).toBeNull();
    vi.stubGlobal(
      "Worker",
      class {
        constructor() {
          throw new DOMException("denied", "SecurityError");
        }
      },
    );
    expect(startRenderWorker()).toBeNull();
  });
});

describe("the worker's side", () => {
  it("answers a file that fails with its error text", () => {
    vi.spyOn(markdown, "parseMarkdownInParts").mockImplementation(() => {
      throw new TypeError("bad token");
    });
    const request = {
      id: 4,
      kind: "parse",
      name: "a.md",
      content: "x",
      highlighting: "later",
    } as const;
    expect(answerRequest(request)).toEqual({
      id: 4,
      ok: false,
      error: "bad token",
    });
  });

  it("warms up without filling the highlighter's cache", () => {
    const size = highlightCache.size;
    warmRenderer();
    expect(highlightCache.size).toBe(size);
  });
});
