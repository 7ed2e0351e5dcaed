import { describe, expect, it } from "vitest";
import { lexMarkdown } from "../../src/markdown/markdown";
import { mayOutliveItsBlock } from "../../src/markdown/raw-html";

const firstBlock = (source: string) => lexMarkdown(source)[0]!;

describe("raw HTML that may outlive its block", () => {
  it.each([
    ["no HTML at all", "a *b* `<c>` &lt;d&gt;", false],
    ["an element its block closes, left open", "a <span class=x>b", false],
    ["such elements closed, any case", "a <KBD>Ctrl</KBD>+<sup>2</sup> <q>x</q>", false],
    ["void elements", "a<br>b<br/> <img src=x onerror=y> <wbr>", false],
    ["a whole comment", "a <!-- note --> b", false],
    ["a stray end tag of such an element", "a </span> b", false],
    ["such an element in a heading", "# A <sub>1", false],
    ["such an element in a list item", "- a <mark>b", false],
    ["such an element in a table cell", "| a <span>b | c |\n|---|---|\n| <q>d | e |", false],
    ["a formatting element left open", "a <b>bold", true],
    ["a formatting element even when closed", "a <em>x</em>", true],
    ["a link element", "a <a href=x>y</a>", true],
    ["a special element", "a <div>x</div>", true],
    ["an element that switches the tokenizer", "a <textarea>x", true],
    ["a comment closed early", "a <!--> b -->", true],
    ["a comment with -- inside", "a <!-- x -- y --> b", true],
    ["a processing instruction", "a <?x y?> b", true],
    ["a declaration", "a <!DOCTYPE html> b", true],
    ["a block of raw HTML", "<span>\nx\n</span>", true],
    ["an element deep in a list", "- a\n  - b <font>c", true],
  ])("%s", (_, source, expected) => {
    expect(mayOutliveItsBlock(firstBlock(source))).toBe(expected);
  });
});
