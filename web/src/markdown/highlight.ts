// Syntax highlighting of code blocks with a fixed set of 36 languages (highlight.js's common set),
// registered explicitly and in this order: automatic detection lists candidates in it.
//
// The code boxes made here go into the page past the sanitiser (sanitize/sanitizer-bypass.ts),
// which rests on a promise kept in this file: a box holds only the code as escaped text, inside
// elements of our own whose one attribute is a class (the box's `qm-code-*` and `language-*`
// classes, and the highlighter's `hljs-*` spans, which escape the text they wrap). Whatever else a
// box were to carry (a link, a style, an attribute or text from the code or the fence word that is
// not escaped) would reach the page unsanitised: such a box must go through the sanitiser instead.
import hljsCore from "highlight.js/lib/core";
import type { LanguageFn } from "highlight.js";
import xml from "highlight.js/lib/languages/xml";
import bash from "highlight.js/lib/languages/bash";
import c from "highlight.js/lib/languages/c";
import cpp from "highlight.js/lib/languages/cpp";
import csharp from "highlight.js/lib/languages/csharp";
import css from "highlight.js/lib/languages/css";
import markdown from "highlight.js/lib/languages/markdown";
import diff from "highlight.js/lib/languages/diff";
import ruby from "highlight.js/lib/languages/ruby";
import go from "highlight.js/lib/languages/go";
import graphql from "highlight.js/lib/languages/graphql";
import ini from "highlight.js/lib/languages/ini";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import kotlin from "highlight.js/lib/languages/kotlin";
import less from "highlight.js/lib/languages/less";
import lua from "highlight.js/lib/languages/lua";
import makefile from "highlight.js/lib/languages/makefile";
import perl from "highlight.js/lib/languages/perl";
import objectivec from "highlight.js/lib/languages/objectivec";
import php from "highlight.js/lib/languages/php";
import php_template from "highlight.js/lib/languages/php-template";
import plaintext from "highlight.js/lib/languages/plaintext";
import python from "highlight.js/lib/languages/python";
import python_repl from "highlight.js/lib/languages/python-repl";
import r from "highlight.js/lib/languages/r";
import rust from "highlight.js/lib/languages/rust";
import scss from "highlight.js/lib/languages/scss";
import shell from "highlight.js/lib/languages/shell";
import sql from "highlight.js/lib/languages/sql";
import swift from "highlight.js/lib/languages/swift";
import yaml from "highlight.js/lib/languages/yaml";
import typescript from "highlight.js/lib/languages/typescript";
import vbnet from "highlight.js/lib/languages/vbnet";
import wasm from "highlight.js/lib/languages/wasm";
import { escapeHtml } from "../util/escape";
import { TextCache } from "../util/text-cache";
import { codeRuns } from "./block-runs";

const LANGUAGES: [string, LanguageFn][] = [
  ["xml", xml],
  ["bash", bash],
  ["c", c],
  ["cpp", cpp],
  ["csharp", csharp],
  ["css", css],
  ["markdown", markdown],
  ["diff", diff],
  ["ruby", ruby],
  ["go", go],
  ["graphql", graphql],
  ["ini", ini],
  ["java", java],
  ["javascript", javascript],
  ["json", json],
  ["kotlin", kotlin],
  ["less", less],
  ["lua", lua],
  ["makefile", makefile],
  ["perl", perl],
  ["objectivec", objectivec],
  ["php", php],
  ["php-template", php_template],
  ["plaintext", plaintext],
  ["python", python],
  ["python-repl", python_repl],
  ["r", r],
  ["rust", rust],
  ["scss", scss],
  ["shell", shell],
  ["sql", sql],
  ["swift", swift],
  ["yaml", yaml],
  ["typescript", typescript],
  ["vbnet", vbnet],
  ["wasm", wasm],
];

// A private instance, so nothing else on the page can add to or configure our language set.
const hljs = hljsCore.newInstance();
for (const [name, language] of LANGUAGES) hljs.registerLanguage(name, language);

/** The registered language names, in registration order. */
export const registeredLanguages: readonly string[] = LANGUAGES.map(([name]) => name);

/** The highlighter instance, for tools that inspect the language set. */
export const highlighter = hljs;

/** The first word of a code block's info string; "" when there is none. */
export function fenceWord(info: string | undefined): string {
  return (info ?? "").trim().split(/\s/, 1)[0] ?? "";
}

/**
 * The longest code whose language is detected. Detection runs every language over the code, so it
 * costs many times a highlight in one language and grows with the code's length. Longer code
 * without a known fence word is shown plain.
 */
export const MAX_DETECTED_CHARS = 10_000;

/**
 * The longest code highlighted in a named language, so that one block never holds the highlighter
 * long; longer code is plain.
 */
export const MAX_HIGHLIGHTED_CHARS = 256 * 1024;

function highlightBody(code: string, word: string): { html: string; label: string } {
  if (word !== "" && hljs.getLanguage(word)) {
    const html =
      code.length > MAX_HIGHLIGHTED_CHARS
        ? escapeHtml(code)
        : hljs.highlight(code, { language: word, ignoreIllegals: true }).value;
    return { html, label: word };
  }
  if (code.length > MAX_DETECTED_CHARS) return { html: escapeHtml(code), label: "" };
  return { html: hljs.highlightAuto(code).value, label: "" };
}

/**
 * Boxes already made, by fence word and code, for the page's life: detection is costly, and
 * reloading, reopening or re-rendering a book must not pay it again. Up to 24 million characters
 * (keys included) — several large books' worth of code.
 */
export const highlightCache = new TextCache(24_000_000);

/**
 * The HTML of one code box: an optional language label over the highlighted listing. A known
 * fence word (name or alias, any case) picks the language and is the label as written; otherwise
 * the language is detected and there is no label. If the highlighter throws, the listing is the
 * escaped code and the label is the fence word as written. Results are cached (failures are not).
 */
export function highlightCode(code: string, word: string): string {
  // Every unknown word gives the same detected box, so they share one entry.
  const known = word !== "" && hljs.getLanguage(word) !== undefined;
  const key = `${known ? word : ""}\n${code}`;
  const cached = highlightCache.get(key);
  if (cached !== undefined) return cached;
  let html: string;
  let label: string;
  try {
    ({ html, label } = highlightBody(code, word));
  } catch {
    return codeBox(escapeHtml(code), word);
  }
  const box = codeBox(html, label);
  highlightCache.set(key, box);
  return box;
}

/** A code box of the code as plain text, labelled with the fence word as written. */
export function plainCodeBox(code: string, word: string): string {
  return codeBox(escapeHtml(code), word);
}

function codeBox(html: string, label: string): string {
  const labelHtml = label === "" ? "" : `<div class="qm-code-lang">${escapeHtml(label)}</div>`;
  return (
    `<div class="qm-code-wrap">${labelHtml}<pre class="qm-pre">` +
    `<code class="hljs language-${escapeHtml(label)}">${codeRuns(html)}</code></pre></div>\n`
  );
}

// Short, but with the usual tokens of code (keywords, strings, numbers, comments, tags), so that
// warming runs the common rules of every language once.
const WARM_SAMPLE = [
  "#include <stdio.h> // note",
  'def main(args): return f"{args}" + 42  # note',
  "<div class=\"a\">text</div> { key: 'value', n: 1.5e3 }",
].join("\n");

/**
 * Compiles every language definition and runs its rules once on a sample, so that the first book
 * does not pay for it; the cache is left alone. Meant for a worker's idle time.
 */
export function warmHighlighter(): void {
  hljs.highlightAuto(WARM_SAMPLE);
  for (const language of ["c", "plaintext"]) {
    hljs.highlight(WARM_SAMPLE, { language, ignoreIllegals: true });
  }
}
