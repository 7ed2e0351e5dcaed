// Names and headings come from the folder's files and may hold bidirectional controls: with
// U+202E a file "photo\u202Egpj.md" listed as "photodm.jpg". Where the page shows them as labels,
// each control is written out visibly instead, and the label is isolated (stylesheet) so that
// whatever direction it has cannot reorder the text around it.

/** The bidirectional controls: embeddings, overrides, isolates and the implicit marks. */
const BIDI_CONTROL = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** Whether `text` holds a bidirectional control. */
export function hasBidiControl(text: string): boolean {
  BIDI_CONTROL.lastIndex = 0;
  return BIDI_CONTROL.test(text);
}

/** `text` with each bidirectional control written as "[U+XXXX]". */
export function showBidiControls(text: string): string {
  return text.replace(
    BIDI_CONTROL,
    (control) => `[U+${control.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}]`,
  );
}
