import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { computed, isReactive, reactive } from "vue";
import { htmlSize } from "../../src/sanitize/lazy-html";
import * as markdown from "../../src/markdown/markdown";
import { RenderPipeline } from "../../src/render/render-files";
import type { MarkdownFile } from "../../src/api/types";
import type { RenderedFile } from "../../src/render/types";
import * as sanitize from "../../src/sanitize/sanitize";

let pipeline: RenderPipeline;
beforeEach(() => {
  pipeline = new RenderPipeline({ worker: null });
});
afterEach(() => {
  vi.restoreAllMocks();
});

const file = (name: string, content: string): MarkdownFile => ({
  name,
  path: `/book/${name}`,
  content,
});

describe("renderFile", () => {
  it("copies the file's fields and adds slug, anchor, html and headings", () => {
    const source = { ...file("01_Guide.md", "# Hi"), truncated: true };
    const rendered = pipeline.renderFile(source);
    expect(rendered).toEqual({
      ...source,
      slug: "01_guide",
      fileId: "01_guide--__file__",
      html:
        '<a id="01_guide--__file__" class="qm-file-anchor" aria-hidden="true"></a>' +
        '<h1 id="01_guide--hi" class="qm-heading qm-h1">' +
        '<a class="qm-anchor" href="#01_guide--hi" aria-hidden="true">#</a>Hi</h1>\n',
      headings: [{ id: "01_guide--hi", text: "Hi", level: 1 }],
    });
    expect(source).not.toHaveProperty("html");
  });

  it.each([
    ["empty", ""],
    ["absent", undefined],
  ])("an %s content gives the anchor alone and no headings", (_, content) => {
    const rendered = pipeline.renderFile({ name: "a.md", path: "/a.md", content } as MarkdownFile);
    expect(rendered.html).toBe(
      '<a id="a--__file__" class="qm-file-anchor" aria-hidden="true"></a>',
    );
    expect(rendered.headings).toEqual([]);
  });

  it("starts every file with fresh ids; equal slugs give equal ids", () => {
    const [upper, lower] = [
      pipeline.renderFile(file("Notes.md", "# A")),
      pipeline.renderFile(file("notes.md", "# A")),
    ];
    expect(upper?.fileId).toBe(lower?.fileId);
    expect(upper?.headings).toEqual(lower?.headings);
  });

  it("removes scripts and event handlers and keeps our four attributes", () => {
    const html = pipeline.renderFile(
      file(
        "x.md",
        [
          "<script>alert(1)</script>",
          '<img src="p.png" onerror="alert(2)">',
          '<a href="javascript:alert(3)" onclick="x()">j</a>',
          "",
          "[ext](https://a.example)",
          "",
          "```mermaid",
          "graph TD",
          "```",
          "",
          '<div data-other="1" target="_top" rel="me">raw</div>',
        ].join("\n"),
      ),
    ).html;
    expect(html).not.toMatch(/script|onerror|onclick|javascript:/);
    expect(html).toContain('<img src="p.png">');
    expect(html).toContain(
      '<a href="https://a.example" class="qm-link qm-link-external" data-external="1" target="_blank" rel="noreferrer noopener">ext</a>',
    );
    expect(html).toContain('<pre class="mermaid qm-mermaid" data-qm-mermaid="1">graph TD</pre>');
    expect(html).toContain('<div data-other="1" target="_top" rel="me">raw</div>');
  });

  it("records headings before sanitising, so a heading's record survives its markup", () => {
    const rendered = pipeline.renderFile(file("x.md", "# <script>x</script>Title"));
    expect(rendered.headings).toEqual([
      {
        id: "x--scriptxscripttitle",
        text: "<script>x</script>Title",
        level: 1,
        label: "Title",
      },
    ]);
    expect(rendered.html).not.toContain("script>");
  });
});

describe("renderFiles", () => {
  const files = (count: number) =>
    Array.from({ length: count }, (_, i) => file(`f${i}.md`, `# File ${i}`));

  it.each([
    [0, [[0, 0]], 0],
    [4, [[4, 4]], 0],
    [5, [[5, 5]], 0],
    [
      6,
      [
        [5, 6],
        [6, 6],
      ],
      1,
    ],
    [
      10,
      [
        [5, 10],
        [10, 10],
      ],
      1,
    ],
    [
      12,
      [
        [5, 12],
        [10, 12],
        [12, 12],
      ],
      2,
    ],
  ])("%i files report %j with %i pauses", async (count, reports, pauses) => {
    const timeouts = vi.spyOn(globalThis, "setTimeout");
    const progress: number[][] = [];
    const rendered = await pipeline.renderFiles(files(count), (done, total) =>
      progress.push([done, total]),
    );
    expect(progress).toEqual(reports);
    expect(timeouts.mock.calls.filter(([, delay]) => (delay ?? 0) === 0)).toHaveLength(pauses);
    expect(rendered.map((entry) => entry.fileId)).toEqual(
      files(count).map((_, i) => `f${i}--__file__`),
    );
  });

  it("pauses after each full batch before rendering the next", async () => {
    const order: string[] = [];
    const parse = vi.spyOn(markdown, "parseMarkdownInParts");
    const spy = vi.spyOn(globalThis, "setTimeout");
    parse.mockImplementation((source) => {
      order.push(`render ${source}`);
      return { html: "", cuts: [] };
    });
    spy.mockImplementation(((callback: () => void) => {
      order.push("pause");
      callback();
      return 0;
    }) as unknown as typeof setTimeout);
    await pipeline.renderFiles(files(7), (done) => order.push(`progress ${done}`));
    expect(order).toEqual([
      ...[0, 1, 2, 3, 4].map((i) => `render # File ${i}`),
      "progress 5",
      "pause",
      "render # File 5",
      "render # File 6",
      "progress 7",
    ]);
  });

  it("counts as under way from its call until it settles, also when a file fails", async () => {
    const rendering = pipeline.renderFiles(files(7));
    expect(pipeline.isRendering()).toBe(true);
    await rendering;
    expect(pipeline.isRendering()).toBe(false);
    vi.spyOn(markdown, "parseMarkdownInParts").mockImplementation(() => {
      throw new Error("bad");
    });
    const failing = pipeline.renderFiles([file("new.md", "x")]);
    expect(pipeline.isRendering()).toBe(true);
    await failing;
    expect(pipeline.isRendering()).toBe(false);
  });

  it("gives a list that a reactive store keeps as it is, files and headings unwatched", async () => {
    const store = reactive({ files: [] as RenderedFile[] });
    store.files = await pipeline.renderFiles(files(2));
    expect(isReactive(store.files)).toBe(false);
    expect(isReactive(store.files[0]!.headings)).toBe(false);
  });

  it("works without a callback", async () => {
    expect(await pipeline.renderFiles(files(6))).toHaveLength(6);
  });

  it("shows a file that fails as an error block with its text, and the others as always", async () => {
    const whole = await pipeline.renderFiles(files(12));
    pipeline.cache.clear();
    const original = markdown.parseMarkdownInParts;
    vi.spyOn(markdown, "parseMarkdownInParts").mockImplementation((source, renderer, minPart) => {
      if (source === "# File 7") throw new Error("parse <failed>");
      return original(source, renderer, minPart);
    });
    const progress: number[][] = [];
    const rendered = await pipeline.renderFiles(files(12), (done, total) =>
      progress.push([done, total]),
    );
    expect(progress).toEqual([
      [5, 12],
      [10, 12],
      [12, 12],
    ]);
    const failed = rendered[7] as RenderedFile;
    expect(failed.html).toContain('class="qm-file-error"');
    expect(failed.html).toContain("parse &lt;failed&gt;");
    expect(failed.html).toContain("# File 7");
    expect(failed.headings).toEqual([]);
    expect(failed.fileId).toBe((whole[7] as RenderedFile).fileId);
    expect(rendered.filter((_file, i) => i !== 7)).toEqual(whole.filter((_file, i) => i !== 7));
  });
});

describe("rendered files cache", () => {
  it("renders a file again only when its name or content changed", () => {
    const parse = vi.spyOn(markdown, "parseMarkdownInParts");
    const first = pipeline.renderFile(file("a.md", "# A\n\n```\nx = 1\n```"));
    const again = pipeline.renderFile({
      ...file("a.md", "# A\n\n```\nx = 1\n```"),
      truncated: true,
    });
    expect(parse).toHaveBeenCalledTimes(1);
    expect(again).toEqual({ ...first, truncated: true });
    // Each result owns its heading records.
    again.headings[0]!.text = "changed";
    expect(pipeline.renderFile(file("a.md", "# A\n\n```\nx = 1\n```")).headings[0]!.text).toBe("A");
    pipeline.renderFile(file("b.md", "# A\n\n```\nx = 1\n```"));
    pipeline.renderFile(file("a.md", "# A!"));
    expect(parse).toHaveBeenCalledTimes(3);
  });
});

describe("sanitising when the html is first read", () => {
  const source = () => file("a.md", '<b onclick="x()">hi</b>\n\n```js\nlet a = 1;\n```');

  it("sanitises once for every copy, and only when asked", () => {
    const sanitised = vi.spyOn(sanitize, "sanitizeHtml");
    const first = pipeline.renderFile(source());
    const again = pipeline.renderFile(source());
    expect(sanitised).not.toHaveBeenCalled();
    // The size estimate comes from the markup before sanitising, within a few characters.
    const estimate = htmlSize(first);
    expect(first.html).toBe(again.html);
    expect(first.html).toContain("<p><b>hi</b></p>");
    expect(Math.abs(estimate - first.html.length)).toBeLessThan(20);
    expect(htmlSize(first)).toBe(first.html.length);
    expect(sanitised).toHaveBeenCalledTimes(1);
  });

  it("does not make a computed value over reactive files depend on the sanitising", () => {
    const store = reactive({ files: [pipeline.renderFile(source())] });
    let runs = 0;
    const sizes = computed(() => {
      runs += 1;
      return store.files.map((rendered) => htmlSize(rendered));
    });
    expect(sizes.value).toHaveLength(1);
    expect(store.files[0]!.html).toContain("<b>hi</b>");
    expect(sizes.value).toHaveLength(1);
    expect(runs).toBe(1);
  });
});

describe("golden files", () => {
  const dir = join(import.meta.dirname, "..", "markdown", "fixtures");
  const names = readdirSync(dir).filter((name) => name.endsWith(".md"));

  it("has fixtures", () => expect(names.length).toBeGreaterThan(0));

  it.each(names)("%s", (name) => {
    const content = readFileSync(join(dir, name), "utf8");
    const expected = readFileSync(join(dir, name.replace(/\.md$/, ".html")), "utf8");
    expect(pipeline.renderFile(file(name, content)).html).toBe(expected);
  });
});

describe("documentation written for other tools", () => {
  it.each([
    ["a byte-order mark before the first heading", "\uFEFF# Start\ntext"],
    ["a metadata block before it", "---\ntitle: Other\n---\n# Start\ntext"],
    ["both", "\uFEFF+++\ntitle = 'Other'\n+++\n# Start\ntext"],
  ])("%s: the heading is a heading and the content stays as read", (_, content) => {
    const rendered = pipeline.renderFile(file("a.md", content));
    expect(rendered.content).toBe(content);
    expect(rendered.headings).toEqual([{ id: "a--start", text: "Start", level: 1 }]);
    expect(rendered.html).toContain('<h1 id="a--start"');
    expect(rendered.html).not.toContain("\uFEFF");
    expect(rendered.html).not.toMatch(/<hr>|<h2|---|\+\+\+/);
    expect(rendered.title).toBe(content.includes("title") ? "Other" : undefined);
  });

  it("shows the metadata folded at the top of its file, sanitised", () => {
    const rendered = pipeline.renderFile(
      file("a.md", '---\nx: "<img src=x onerror=alert(1)>"\n---\nBody'),
    );
    expect(rendered.html).toMatch(
      /^<a [^>]*><\/a><details class="qm-front-matter"><summary>メタデータ<\/summary><table/,
    );
    expect(rendered.html).toContain("<td>&lt;img src=x onerror=alert(1)&gt;</td>");
    expect(rendered.html).toContain("<p>Body</p>");
  });

  it("labels headings with the text the book shows", () => {
    const content = "# Install **now** with `npm`\n## Step &amp;amp; more\n### [Link](x.md) &copy;";
    const labels = pipeline
      .renderFile(file("a.md", content))
      .headings.map((h) => h.label ?? h.text);
    expect(labels).toEqual(["Install now with npm", "Step &amp; more", "Link ©"]);
  });
});

describe("sidebar labels of headings with notes and math", () => {
  it("leave the note's number out", () => {
    const content = "# Title[^1] with $x$\n\n[^1]: note";
    expect(pipeline.renderFile(file("a.md", content)).headings[0]?.label).toBe("Title with x");
  });
});
