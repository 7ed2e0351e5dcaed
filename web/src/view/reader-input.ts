// Adding or removing a wheel listener makes WebKit work out again which parts of the page take
// wheel events, over everything it renders, which with a big book's files in the page (let alone
// the whole book, after printing) is costly. So a container gets its listeners
// for the reader's input once and keeps them; what wants to hear of that input subscribes here.

/** The reader's own input on a container: scrolling by wheel, pressing, typing, touching. */
const READER_INPUT = ["wheel", "pointerdown", "keydown", "touchstart"] as const;

const listeners = new WeakMap<EventTarget, Set<() => void>>();

/**
 * Calls `callback` on each wheel, pointer press, key press or touch on `container` until the
 * returned function is called.
 */
export function onReaderInput(container: EventTarget, callback: () => void): () => void {
  let callbacks = listeners.get(container);
  if (!callbacks) {
    const current = new Set<() => void>();
    const notify = (): void => {
      // A callback may unsubscribe itself, or another, while being called.
      for (const each of Array.from(current)) each();
    };
    for (const type of READER_INPUT) container.addEventListener(type, notify, { passive: true });
    listeners.set(container, current);
    callbacks = current;
  }
  const subscribed = callbacks;
  subscribed.add(callback);
  return () => subscribed.delete(callback);
}
