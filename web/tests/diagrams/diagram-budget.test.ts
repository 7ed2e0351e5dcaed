import { describe, expect, it } from "vitest";
import { withinDiagramBudget } from "../../src/diagrams/diagram-budget";

const lines = (count: number, line: (i: number) => string) =>
  Array.from({ length: count }, (_, i) => line(i)).join("\n");

describe("withinDiagramBudget", () => {
  it.each([
    ["a small flowchart", "graph TD\nA --> B\nB -.-> C\nC ==> A", true],
    ["a sequence diagram", "sequenceDiagram\nA->>B: hi\nB-->>A: ok", true],
    ["60 edges", `graph TD\n${lines(60, (i) => `n${i} --> n${i + 1}`)}`, true],
    ["6,000 nodes", `graph TD\n${lines(6_000, (i) => `n${i}[${i}]`)}`, false],
    ["a long chain on one line", `graph LR\n${lines(1, () => "a-->".repeat(500) + "a")}`, false],
    [
      "250 nested subgraphs",
      `graph TD\n${lines(250, (i) => `subgraph s${i}`)}\n${lines(250, () => "end")}`,
      false,
    ],
    ["a long label", `graph TD\nA[${"x".repeat(30_000)}]`, false],
  ])("%s", (_what, source, expected) => {
    expect(withinDiagramBudget(source)).toBe(expected);
  });
});
