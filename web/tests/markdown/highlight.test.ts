import { afterEach, describe, expect, it, vi } from "vitest";
import {
  fenceWord,
  highlightCode,
  highlightCache,
  highlighter,
  MAX_DETECTED_CHARS,
  MAX_HIGHLIGHTED_CHARS,
  registeredLanguages,
} from "../../src/markdown/highlight";

afterEach(() => vi.restoreAllMocks());

const named = (code: string, language: string) =>
  highlighter.highlight(code, { language, ignoreIllegals: true }).value;

const box = (label: string, body: string) =>
  `<div class="qm-code-wrap">${label ? `<div class="qm-code-lang">${label}</div>` : ""}` +
  `<pre class="qm-pre"><code class="hljs language-${label}">${body}</code></pre></div>\n`;

describe("language set", () => {
  it("registers the 36 common languages in order, 34 of them detectable", () => {
    expect(registeredLanguages).toEqual(
      (
        "xml bash c cpp csharp css markdown diff ruby go graphql ini java javascript json kotlin " +
        "less lua makefile perl objectivec php php-template plaintext python python-repl r rust " +
        "scss shell sql swift yaml typescript vbnet wasm"
      ).split(" "),
    );
    expect(highlighter.listLanguages()).toEqual(registeredLanguages);
    const undetectable = registeredLanguages.filter(
      (name) => highlighter.getLanguage(name)?.disableAutodetect,
    );
    expect(undetectable).toEqual(["c", "plaintext"]);
  });
});

describe("fenceWord", () => {
  it.each([
    [undefined, ""],
    ["", ""],
    ["  js title.js ", "js"],
    ["py\tx", "py"],
    ["c++", "c++"],
  ])("%j -> %j", (info, word) => {
    expect(fenceWord(info)).toBe(word);
  });
});

describe("highlightCode", () => {
  const code = "def greet(name):\n    return f'hi {name}'";

  it("a known word, in any case, picks its language and is the label as written", () => {
    expect(highlightCode(code, "PY")).toBe(box("PY", named(code, "python")));
    expect(highlightCode(code, "python")).toBe(box("python", named(code, "python")));
    expect(highlightCode(code, "PY")).toContain('<span class="hljs-keyword">def</span>');
  });

  it.each([
    ["C++", "cpp"],
    ["Golang", "go"],
    ["YML", "yaml"],
    ["tsx", "typescript"],
    ["Console", "shell"],
    ["objective-c++", "objectivec"],
    ["c", "c"],
    ["h", "c"],
  ])("alias %j highlights as %s", (word, language) => {
    const source = "int main(void) { return 0; }";
    expect(highlightCode(source, word)).toBe(box(word, named(source, language)));
  });

  it.each(["text", "txt", "TEXT"])("%j is plain text: label, no token spans", (word) => {
    const source = "const x = 1; <b>";
    expect(highlightCode(source, word)).toBe(box(word, "const x = 1; &lt;b&gt;"));
  });

  it.each(["", "vue", "dockerfile", "powershell", "Mermaid"])(
    "%j is detected automatically, without a label",
    (word) => {
      const source = "SELECT name FROM users WHERE id = 1;";
      expect(highlightCode(source, word)).toBe(box("", highlighter.highlightAuto(source).value));
    },
  );

  it("ignores constructs the named language does not allow", () => {
    const illegal = "x = a ? b\ndef f(): pass";
    expect(highlightCode(illegal, "python")).toContain('<span class="hljs-keyword">def</span>');
  });

  it("falls back to the escaped code, labelled with the word as written, when it throws", () => {
    vi.spyOn(highlighter, "highlightAuto").mockImplementation(() => {
      throw new Error("grammar broke");
    });
    expect(highlightCode(`if (a < b && c) "x"`, `we<ird"`)).toBe(
      box("we&lt;ird&quot;", "if (a &lt; b &amp;&amp; c) &quot;x&quot;"),
    );
    expect(highlightCode("x", "")).toBe(box("", "x"));
  });

  it.each([
    ["detected", "", MAX_DETECTED_CHARS, ""],
    ["named", "js", MAX_HIGHLIGHTED_CHARS, "js"],
  ])(
    "shows %s code past its budget plain, without running the highlighter",
    (_, word, limit, label) => {
      const auto = vi.spyOn(highlighter, "highlightAuto");
      const named = vi.spyOn(highlighter, "highlight");
      const line = "let a = 1 < 2;\n";
      const code = line.repeat(Math.ceil((limit + 1) / line.length));
      const escaped = code.replace(/</g, "&lt;");
      // A listing this long comes in runs of lines (see block-runs.ts); inside them, no highlighting.
      const withoutRuns = highlightCode(code, word).replace(
        /<span class="qm-code-run">|<\/span>/g,
        "",
      );
      expect(withoutRuns).toBe(box(label, escaped));
      expect(auto).not.toHaveBeenCalled();
      expect(named).not.toHaveBeenCalled();
      expect(highlightCode(code.slice(0, limit), word)).toContain("<span");
    },
  );

  it("falls back the same way when a named language throws", () => {
    vi.spyOn(highlighter, "highlight").mockImplementation(() => {
      throw new Error("grammar broke");
    });
    expect(highlightCode("a<b", "js")).toBe(box("js", "a&lt;b"));
  });
});

describe("highlight cache", () => {
  it("detects a block's language once; unknown words share the detected box", () => {
    highlightCache.clear();
    const detect = vi.spyOn(highlighter, "highlightAuto");
    const source = 'fn main() {\n    println!("cached");\n}';
    const first = highlightCode(source, "");
    expect(highlightCode(source, "")).toBe(first);
    expect(highlightCode(source, "vue")).toBe(first);
    expect(detect).toHaveBeenCalledTimes(1);
    // The cached box is exactly what the highlighter makes.
    expect(first).toBe(box("", highlighter.highlightAuto(source).value));
  });

  it("keeps the label as written apart for known words, and does not keep failures", () => {
    highlightCache.clear();
    const source = "x = 1";
    expect(highlightCode(source, "PY")).toBe(box("PY", named(source, "python")));
    expect(highlightCode(source, "py")).toBe(box("py", named(source, "python")));
    const broken = vi.spyOn(highlighter, "highlightAuto").mockImplementation(() => {
      throw new Error("grammar broke");
    });
    expect(highlightCode("a<b", "")).toBe(box("", "a&lt;b"));
    broken.mockRestore();
    expect(highlightCode("a<b", "")).toBe(box("", highlighter.highlightAuto("a<b").value));
  });
});
