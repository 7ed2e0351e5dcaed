// What a click on a link inside the book does. The web view never navigates away from the page:
// every link is either handled here or ignored.

export type LinkAction =
  | { kind: "external"; url: string }
  | { kind: "scroll"; id: string }
  | { kind: "file"; fileId: string; headingId?: string }
  | { kind: "none" };

/** The fields of a rendered file that links to it need. */
export interface LinkedFile {
  name: string;
  slug: string;
  fileId: string;
}

const WEB_URL = /^https?:\/\//i;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const MARKDOWN_NAME = /\.md$/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The book's file a relative link names, such as "other.md", "./Other.MD" or "a%20b.md". */
function linkedFile(path: string, files: readonly LinkedFile[]): LinkedFile | undefined {
  if (SCHEME.test(path)) return undefined;
  // The book holds only the files directly inside its folder, so "./" is the only prefix allowed.
  const name = decoded(path.replace(/^(\.\/)+/, ""));
  if (!MARKDOWN_NAME.test(name) || /[/\\]/.test(name)) return undefined;
  const lower = name.toLowerCase();
  return (
    files.find((file) => file.name === name) ??
    files.find((file) => file.name.toLowerCase() === lower)
  );
}

/**
 * Decides what a link does from its `href` as written and its external mark: web addresses go to
 * the default browser, "#id" scrolls within the book (percent escapes decoded), a relative link to a Markdown file of the
 * book goes to that file (or to the heading its fragment names, by slug), anything else nothing.
 */
export function linkAction(
  href: string,
  markedExternal: boolean,
  files: readonly LinkedFile[],
  slugify: (text: string) => string,
): LinkAction {
  if (markedExternal || WEB_URL.test(href)) return { kind: "external", url: href };
  // Links in headings and table cells carry their fragment percent-encoded ("#%E6%97%A5…"); ids
  // never hold "%", so a decoded fragment names the same element as the written one.
  if (href.startsWith("#")) return { kind: "scroll", id: decoded(href.slice(1)) };
  const hash = href.indexOf("#");
  const path = hash < 0 ? href : href.slice(0, hash);
  const fragment = hash < 0 ? "" : decoded(href.slice(hash + 1));
  const file = linkedFile(path, files);
  if (!file) return { kind: "none" };
  if (fragment === "") return { kind: "file", fileId: file.fileId };
  return { kind: "file", fileId: file.fileId, headingId: `${file.slug}--${slugify(fragment)}` };
}
