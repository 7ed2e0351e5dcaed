// Which diagrams are drawn without being asked. Mermaid draws on the page's thread and cannot be
// interrupted: a diagram of thousands of nodes would hold the window for a long time. A diagram
// whose source is past this budget is shown as its source with a button that draws it on demand.
// The budget is counted on the source text, in one pass, so that judging even a huge diagram costs
// next to nothing.

/** The most characters of source drawn unasked. */
export const MAX_DIAGRAM_CHARS = 20_000;
/** The most lines (statements, about one node or edge each) drawn unasked. */
export const MAX_DIAGRAM_LINES = 500;
/** The most links between nodes (arrows of every kind) drawn unasked. */
export const MAX_DIAGRAM_LINKS = 400;
/** The most nested groups ("subgraph" and the like) drawn unasked. */
export const MAX_DIAGRAM_GROUPS = 40;

// Arrows and lines of flowcharts, sequence, state and class diagrams: "-->", "---", "-.->",
// "==>", "->>", "--x", "..>", "<|--" and so on, and chains of them on one line.
const LINK = /(?:--|==|-\.|\.\.|->|~~~)/g;
const GROUP = /^\s*(?:subgraph|state\s+\S+\s*\{|namespace|box|rect|loop|alt|par|critical)\b/gm;

/** Whether a diagram of this source is within the budget for drawing unasked. */
export function withinDiagramBudget(source: string): boolean {
  if (source.length > MAX_DIAGRAM_CHARS) return false;
  let lines = 1;
  for (let at = source.indexOf("\n"); at >= 0; at = source.indexOf("\n", at + 1)) lines += 1;
  if (lines > MAX_DIAGRAM_LINES) return false;
  if ((source.match(LINK)?.length ?? 0) > MAX_DIAGRAM_LINKS) return false;
  return (source.match(GROUP)?.length ?? 0) <= MAX_DIAGRAM_GROUPS;
}
