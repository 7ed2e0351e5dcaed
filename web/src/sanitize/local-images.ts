// Images kept beside a book's Markdown ("img/a.png", "../assets/b.svg"). The page's own address is
// not the folder's, so a relative image address is turned into a request to the native side,
// which answers it from the folder whose book is open: "/_local/<key>/<path>", the path
// percent-encoded as one segment (so that the web view does not fold its "..") and the key
// standing for the folder (so that two folders' "img/a.png" are not one image in the web view's
// cache).

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

const folderKeys = new Map<string, string>();
/** Null while no folder is open: there is nothing beside which to look for images. */
let currentKey: string | null = null;

/** Makes `folder` the one whose images relative addresses name from now on. */
export function setImageFolder(folder: string): void {
  let key = folderKeys.get(folder);
  if (key === undefined) {
    key = String(folderKeys.size + 1);
    folderKeys.set(folder, key);
  }
  currentKey = key;
}

/** The key of the folder whose images are named now; part of what a file's rendering depends on. */
export function imageFolderKey(): string {
  return currentKey ?? "";
}

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * The address under which the image `address` (as written in a file of the book) is served, or
 * null when it is not relative: web and data addresses, absolute paths, fragments.
 */
export function localImageUrl(address: string, key = currentKey): string | null {
  const text = address.trim();
  if (key === null || text === "" || SCHEME.test(text) || /^[/\\#?]/.test(text)) return null;
  const path = text.replace(/[?#][\s\S]*$/, "");
  if (path === "") return null;
  return `/_local/${key}/${encodeURIComponent(decoded(path))}`;
}

/** A `srcset` with each relative candidate's address replaced as `localImageUrl` does. */
export function localSrcset(srcset: string, key = currentKey): string {
  if (key === null) return srcset;
  return srcset
    .split(",")
    .map((candidate) => {
      const match = /^(\s*)(\S+)([\s\S]*)$/.exec(candidate);
      if (!match) return candidate;
      const url = localImageUrl(match[2] ?? "", key);
      return url === null ? candidate : `${match[1]}${url}${match[3]}`;
    })
    .join(",");
}

/** Points a sanitised `img` or `source` element's relative addresses at the served images. */
export function pointAtLocalImages(element: Element): void {
  const tag = element.tagName;
  if (tag !== "IMG" && tag !== "SOURCE") return;
  const src = element.getAttribute("src");
  if (tag === "IMG" && src !== null) {
    const url = localImageUrl(src);
    if (url !== null) element.setAttribute("src", url);
  }
  const srcset = element.getAttribute("srcset");
  if (srcset !== null) element.setAttribute("srcset", localSrcset(srcset));
}
