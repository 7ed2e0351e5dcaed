import { describe, expect, it } from "vitest";
import { printEveryFile, type PrintProgress } from "../../src/app/print-book";

/** Steps that log what happens, the progress line included, with `print` failing or not. */
function steps(options: { printFails?: boolean; prepareFails?: boolean } = {}) {
  const log: string[] = [];
  const line = { value: null as PrintProgress | null };
  const shown = () => (line.value ? `${line.value.done}/${line.value.total}` : "no line");
  let finishPrepare = (): void => {};
  const prepared = new Promise<void>((resolve) => (finishPrepare = resolve));
  return {
    log,
    line,
    finishPrepare,
    run: () =>
      printEveryFile({
        progress: line,
        prepare: async (progress) => {
          log.push(`prepare (${shown()})`);
          progress(1, 3);
          log.push(`told (${shown()})`);
          await prepared;
          if (options.prepareFails) throw new Error("no page");
          progress(3, 3);
          return () => log.push(`printed (${shown()})`);
        },
        print: async () => {
          log.push(`print (${shown()})`);
          if (options.printFails) throw new Error("no printer");
        },
      }),
  };
}

describe("printEveryFile", () => {
  it.each([
    ["prints once all is in, then lets the book go", {}, "print (3/3)", true],
    ["lets the book go when printing fails", { printFails: true }, "print (3/3)", false],
    ["does not print when preparing fails", { prepareFails: true }, null, false],
  ])("%s; the line shows progress until the end", async (_case, options, print, succeeds) => {
    const s = steps(options);
    const run = s.run();
    s.finishPrepare();
    await (succeeds ? expect(run).resolves.toBeUndefined() : expect(run).rejects.toThrow());
    const expected = ["prepare (0/0)", "told (1/3)"];
    if (print) expected.push(print, "printed (no line)");
    expect(s.log).toEqual(expected);
    expect(s.line.value).toBeNull();
  });

  it("does nothing when asked again while the book is being prepared", async () => {
    const s = steps();
    const first = s.run();
    await s.run();
    s.finishPrepare();
    await first;
    expect(s.log.filter((entry) => entry.startsWith("print ("))).toHaveLength(1);
    await s.run();
    expect(s.log.filter((entry) => entry.startsWith("print ("))).toHaveLength(2);
  });
});
