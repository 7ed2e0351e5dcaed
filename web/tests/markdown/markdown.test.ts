import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { parseMarkdown, parseMarkdownInParts } from "../../src/markdown/markdown";
import { createRenderer } from "../../src/markdown/renderer";
import { sanitizeHtml } from "../../src/sanitize/sanitize";
import { MARKDOWN_CASES, generateMarkdown } from "./fixtures/markdown-corpus";

const renderer = () => createRenderer("f", [], new Set());
const parts = ({ html, cuts }: { html: string; cuts: number[] }): string[] =>
  [0, ...cuts].map((start, i) => html.slice(start, cuts[i]));

// Raw HTML that leaves the parser somewhere other than the body's top level, or that acts on
// what came before it, after places where a document could be cut.
const HOSTILE = [
  "<style>a { color: red }</style>\n\n# H",
  "para\n\n<style>p { color: red }</style>\n\n# H",
  "# A\n\ntext\n\n<frameset><frame src=x></frameset>",
  "# A\n\n<FRAMESET>\n\ntext",
  "text\n\n> <frameset>",
  "text\n\n<table><tr><td>cell\n\n# After",
  "text\n\n<b>open bold\n\npara after\n\n# H",
  "text\n\n<!DOCTYPE html>\n\n<table><p>x</table>\n\n# H",
  "text\n\n<template><p>t\n\n# H",
  "text\n\n<select><option>a\n\n# H",
  "text\n\n<textarea>\n\n# not a heading",
  "text\n\n</body></html>\n\nafter\n\n<body onload=x>\n\n# H",
  "text\n\n<plaintext>\n\n# H",
  "text\n\n<!-- open comment\n\n# H",
  "text\n\n<xmp>x\n\n# H",
  "text\n\n<iframe>\n\n# H",
  "text\n\n<noscript><p>x</noscript>\n\n# H",
  "text\n\n<head><meta charset=x><title>t</title>\n\n# H",
  "text\n\n<svg><foreignObject><p>x\n\n# H",
  "text\n\n<math><mi>x\n\n# H",
  "text\n\n<form><input>\n\n# H\n\n<form>",
  "text\n\n<a href=x>open link\n\n[md](y) and <a>again",
  "# Heading with <em>raw\n\ntext\n\n# H",
  "| a | b |\n|---|---|\n| <b>x | y |\n\nafter\n\n# H",
  "- item <i>open\n- two\n\n# H",
  "[link <b>](http://x)\n\n# H",
  "> quote <div>\n\n# H",
  "text\n\n<p>unclosed\n\n```js\nlet a = 1;\n```\n\n# H",
  "text &copy &amp no-semicolon &#x3C; &#0;\n\n# H\n\n***\n\n1. one",
  "text\u0000nul\r\ncarriage\n\n# H",
  // Tags that end with their block, then what follows them.
  "a <span>open\n\n# H\n\n*text*",
  "x <kbd>Ctrl</kbd>+<kbd>C</kbd><br>y <!-- note --> <img src=x onerror=y>\n\n# H\n\ntext",
  "# Title <sup>1\n\ntext <sub>2\n\n- item <mark>m\n- two\n\n| a <span>b | c |\n|---|---|\n| <q>d | e |\n\nend",
  "a </span></kbd> <span/> b <SPAN class=x>c\n\n# H",
  "**bold <span>x** y *a <span>b* c\n\n[link <span>x](y) <img src=z>\n\n# H",
  "a <span>x\n> quote <q>y\n\n# H\n\n<b>",
  "a <!--> <b>\n\n# H",
  "a <!-- x --!> <b>y\n\n# H",
];

const fixtures = join(import.meta.dirname, "fixtures");
const CORPUS = [
  ...HOSTILE,
  ...MARKDOWN_CASES,
  ...readdirSync(fixtures)
    .filter((name) => name.endsWith(".md"))
    .map((name) => readFileSync(join(fixtures, name), "utf8")),
  generateMarkdown(5, 30_000),
];

describe("a document cut into parts for sanitising", () => {
  it.each(CORPUS.map((source) => [JSON.stringify(source.slice(0, 40)), source]))(
    "gives the library's HTML, and parts that sanitise to what the whole does: %s",
    (_, source) => {
      const parted = parseMarkdownInParts(source, renderer(), 0);
      expect(parted.html).toBe(parseMarkdown(source, renderer()));
      expect(parts(parted).map(sanitizeHtml).join("")).toBe(sanitizeHtml(parted.html));
    },
  );

  it("cuts a long document into parts of at least the shortest length", () => {
    const source = Array.from(
      { length: 100 },
      (_, i) => `## Step ${i}\n\nText *${i}*.\n\n\`\`\`js\nlet a = ${i};\n\`\`\`\n`,
    ).join("\n");
    const found = parts(parseMarkdownInParts(source, renderer(), 2_000));
    expect(found.length).toBeGreaterThan(5);
    expect(found.slice(0, -1).every((part) => part.length >= 2_000)).toBe(true);
    expect(found.every((part) => part.startsWith("<h2 "))).toBe(true);
  });

  it.each([
    [
      "before each block",
      "# A\n\npara\n\n- item\n\n***",
      0,
      ['<h1 id="f--a"', "<p>para", "<ul>", "<hr>"],
    ],
    ["not before raw HTML, nor after it", "para\n\n<div>\n\n# B\n\ntext", 0, ["<p>para"]],
    ["not after inline raw HTML", "a <b>b</b>\n\n# C\n\ntext", 0, ["<p>a"]],
    [
      "after tags that end with their block",
      "a <kbd>x</kbd> <br> <!-- c --> <span>open\n\n# B\n\ntext <b>\n\nend",
      0,
      ["<p>a", "<h1 ", "<p>text"],
    ],
    ["up to raw HTML inside a block", "a\n\n# H <em>x</em>\n\ntext", 0, ["<p>a", "<h1 "]],
    ["nowhere in a document with a frameset", "a\n\n# B\n\n<frameset>", 0, ["<p>a"]],
    ["only where the part before is long enough", "# A\n\nb\n\nc\n\nd", 40, ["<h1 ", "<p>b"]],
  ])("cuts %s", (_, source, minPart, starts) => {
    const found = parts(parseMarkdownInParts(source, renderer(), minPart));
    expect(found.map((part, i) => part.slice(0, (starts[i] as string).length))).toEqual(starts);
  });
});
