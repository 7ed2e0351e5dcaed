/**
 * Puts the theme on the document: `data-theme` and exactly one of `qm-dark` / `qm-light` on the
 * root element (the stylesheet's palettes key on them), and the matching highlight classes on the
 * body.
 */
export function applyTheme(darkMode: boolean, doc: Document = document): void {
  const mode = darkMode ? "dark" : "light";
  const root = doc.documentElement;
  root.setAttribute("data-theme", mode);
  root.classList.toggle("qm-dark", darkMode);
  root.classList.toggle("qm-light", !darkMode);
  const body = doc.body;
  body.setAttribute("data-theme", mode);
  body.classList.toggle("qm-hljs-dark", darkMode);
  body.classList.toggle("qm-hljs-light", !darkMode);
}
