// A task of its own without a timer: a message to ourselves. Timers set from timers wait at least
// 4 ms after a few, and a page's timers may wait for its next frame.

const channel = typeof MessageChannel === "undefined" ? null : new MessageChannel();
const waiting: (() => void)[] = [];
if (channel !== null) {
  channel.port1.onmessage = () => waiting.shift()?.();
  // Where the channel would keep a process alive (tests), it does not.
  (channel.port1 as { unref?: () => void }).unref?.();
}

/** Settles in a later task, once the messages and input that came meanwhile have been handled. */
export function yieldTask(): Promise<void> {
  if (channel === null) return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
  });
}
