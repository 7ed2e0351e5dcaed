import { describe, expect, it } from "vitest";
import { parseFile } from "../../src/render/parse-file";
import {
  answerRequest,
  type WorkerReply,
  type WorkerRequest,
} from "../../src/worker/render-protocol";
import { WorkerQueue } from "../../src/worker/worker-queue";

const parse = (id: number): WorkerRequest => ({
  id,
  kind: "parse",
  name: `f${id}.md`,
  content: `# File ${id}\n\ntext`,
  highlighting: "later",
});

const fences = Array.from({ length: 12 }, (_, i) => "```js\nlet a" + i + " = " + i + ";\n```\n");
const highlight: WorkerRequest = {
  id: 1,
  kind: "highlight",
  code: parseFile("code.md", fences.join("\n"), "later").code,
};

/** Drops the timing, which differs from run to run. */
const withoutTime = (reply: WorkerReply | undefined) =>
  reply && "highlightMs" in reply ? { ...reply, highlightMs: 0 } : reply;

describe("the render worker's queue", () => {
  it.each([
    // Each look at the clock takes 10 ms: a few boxes a slice, a parse request after each.
    ["slices", 10, [2, 3, 4, 1]],
    // All boxes fit in one slice: the requests are answered as they came.
    ["one slice", 0, [1, 2, 3, 4]],
  ])("answers parse requests between a highlight's %s", async (_, tick, order) => {
    const posted: WorkerReply[] = [];
    let clock = 0;
    const queue = new WorkerQueue({
      post: (reply) => posted.push(reply),
      nextTask: () => new Promise((resolve) => setTimeout(resolve, 0)),
      now: () => (clock += tick),
    });
    for (const request of [highlight, parse(2), parse(3), parse(4)]) queue.take(request);
    await expect.poll(() => posted.length).toBe(4);
    expect(posted.map((reply) => reply.id)).toEqual(order);
    // The same replies as answered one by one.
    const byId = (id: number) => posted.find((reply) => reply.id === id);
    expect(withoutTime(byId(1))).toEqual(withoutTime(answerRequest(highlight)));
    const alone = answerRequest(parse(3));
    expect(byId(3)).toMatchObject({
      ok: true,
      file: { slug: "f3", headings: "file" in alone ? alone.file.headings : [] },
    });
  });

  it("answers requests that come while it waits between slices", async () => {
    const posted: number[] = [];
    let clock = 0;
    let alive = 0;
    const queue = new WorkerQueue({
      post: (reply) => posted.push(reply.id),
      nextTask: () => new Promise((resolve) => setTimeout(resolve, 0)),
      now: () => (clock += 10),
      alive: () => (alive += 1),
    });
    queue.take(highlight);
    await new Promise((resolve) => setTimeout(resolve, 0));
    queue.take(parse(2));
    queue.take({ ...highlight, id: 3 });
    await expect.poll(() => posted.length).toBe(3);
    expect(posted).toEqual([2, 1, 3]);
    // Between slices it says it is working, so a long highlight is not taken for a stuck worker.
    expect(alive).toBeGreaterThan(0);
  });
});
