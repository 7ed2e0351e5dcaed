// The keys of the find bar: Enter and F3 go to the next match, with Shift to the previous one,
// Escape closes the bar. An Enter that confirms an input method's text is the method's own.

export type FindKeyAction = "next" | "previous" | "close";

/** What a key pressed in the find bar does, or null when it is the input's own. */
export function findKeyAction(
  event: Pick<KeyboardEvent, "key" | "shiftKey" | "isComposing" | "keyCode">,
): FindKeyAction | null {
  if (event.isComposing || event.keyCode === 229) return null;
  if (event.key === "Enter" || event.key === "F3") return event.shiftKey ? "previous" : "next";
  if (event.key === "Escape") return "close";
  return null;
}
