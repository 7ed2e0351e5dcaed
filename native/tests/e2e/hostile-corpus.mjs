// Markdown written to hang or freeze a viewer, made on the fly (megabytes that need no fixture):
// each entry is one file's name and text. Shared by the window test that times showing them.

const MiB = 1024 * 1024;

const repeat = (text, count) => text.repeat(count);
const lines = (count, line) =>
  Array.from({ length: count }, (_, i) => line(i)).join("\n");

/** The hostile inputs, by file name. */
export function hostileCorpus() {
  return {
    "nested-quotes.md": `${repeat(">", 100_000)} deep\n`,
    "nested-lists.md": `${repeat("- ", 100_000)}deep\n`,
    "nested-ordered.md": `${repeat("1. ", 60_000)}deep\n`,
    "open-brackets.md": `${repeat("[", 100_000)}x\n`,
    "open-link-text.md": `${repeat("[a](", 50_000)}\n`,
    "deep-emphasis.md": `${repeat("*a ", 50_000)}${repeat("a* ", 50_000)}\n`,
    "underscores.md": `${repeat("_", 200_000)}\n`,
    "backslashes.md": `${repeat("\\", 500_000)}\n`,
    "backticks.md": `${lines(50_000, (i) => repeat("`", (i % 40) + 1) + "a")}\n`,
    "angle-brackets.md": `${repeat("<", 500_000)}\n`,
    "open-tags.md": `${repeat("<a ", 100_000)}\n`,
    "link-definitions.md": `${lines(50_000, (i) => `[d${i}]: https://example.com/${i}`)}\n\n${lines(2_000, (i) => `[d${i}] [x][d${i * 7}]`)}\n`,
    "equal-headings.md": `${lines(20_000, () => "## 同じ見出し\n")}\n`,
    "table-rows.md": `| a | b |\n|---|---|\n${lines(20_000, (i) => `| ${i} | **${i}** |`)}\n`,
    "table-columns.md": `${repeat("| c ", 5_000)}|\n${repeat("|---", 5_000)}|\n${repeat("| x ", 5_000)}|\n`,
    "long-line.md": `${repeat("word *em* `code` [l](u) ", Math.floor(MiB / 24))}\n`,
    "untagged-code.md": `\`\`\`\n${repeat("var x = 'y'; // comment\n", Math.floor(MiB / 24))}\`\`\`\n`,
    "missing-anchor.md": `[x](#missing)\n\n${lines(20_000, (i) => `## 見出し ${i}`)}\n`,
    "big-diagram.md": `\`\`\`mermaid\ngraph TD\n${lines(6_000, (i) => `n${i} --> n${i + 1}`)}\n\`\`\`\n`,
    "many-diagrams.md": lines(
      150,
      () =>
        `\`\`\`mermaid\ngraph LR\n${lines(60, (i) => `a${i} --> a${i + 1}`)}\n\`\`\`\n`,
    ),
    "nested-subgraphs.md": `\`\`\`mermaid\ngraph TD\n${lines(250, (i) => `subgraph s${i}`)}\nx --> y\n${lines(250, () => "end")}\n\`\`\`\n`,
  };
}
