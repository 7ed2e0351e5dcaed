// The folded text of a section in the page, with the way back to its nodes, kept until the section
// changes: matches are marked from it on every repaint while the reader scrolls.
import { type FoldedText, foldWithMap } from "./fold";
import { type NodeText, nodeText, rangeOfText } from "./dom-text";
import { occurrenceStarts } from "./occurrences";

interface SectionEntry {
  text: NodeText;
  folded: FoldedText;
  /** The ranges of the last query's matches. */
  query: string;
  ranges: Range[];
}

/** The ranges of `query` (folded) in `text`, first to last. */
function matchRanges(text: NodeText, folded: FoldedText, query: string): Range[] {
  const ranges: Range[] = [];
  for (const start of occurrenceStarts(folded.text, query)) {
    const end = start + query.length - 1;
    const range = rangeOfText(text, folded.starts[start] as number, folded.ends[end] as number);
    if (range !== null) ranges.push(range);
  }
  return ranges;
}

/** Section texts by section, made when first asked for. */
export class SectionTexts {
  private entries = new WeakMap<Element, SectionEntry>();

  /** The ranges of the matches of `query` (folded) in `section`, first to last. */
  matches(section: Element, query: string): Range[] {
    let entry = this.entries.get(section);
    if (entry === undefined) {
      const text = nodeText(section);
      entry = { text, folded: foldWithMap(text.text), query: "", ranges: [] };
      this.entries.set(section, entry);
    }
    if (entry.query !== query) {
      entry.ranges = query === "" ? [] : matchRanges(entry.text, entry.folded, query);
      entry.query = query;
    }
    return entry.ranges;
  }

  /** Forgets what was made of `section` (its contents changed). */
  forget(section: Element): void {
    this.entries.delete(section);
  }

  /** Forgets every section. */
  clear(): void {
    this.entries = new WeakMap();
  }
}
