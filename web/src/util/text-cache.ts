// A string-to-string cache bounded by the total length of what it holds, for results that are
// costly to compute and cheap to keep (highlighted code boxes).

/**
 * Keeps entries while the sum of their key and value lengths stays within `capacity` characters;
 * adding past that drops the least recently used entries first. An entry larger than the whole
 * capacity is not kept at all.
 */
export class TextCache {
  private readonly entries = new Map<string, string>();
  private used = 0;

  constructor(readonly capacity: number) {}

  /** The number of characters held, keys included. */
  get size(): number {
    return this.used;
  }

  /** The value stored under `key`, marking it as the most recently used; undefined if absent. */
  get(key: string): string | undefined {
    const value = this.entries.get(key);
    if (value === undefined) return undefined;
    // A Map iterates in insertion order: moving the entry to the end keeps the oldest first.
    this.entries.delete(key);
    this.entries.set(key, value);
    return value;
  }

  /** Stores `value` under `key`, dropping the least recently used entries to make room. */
  set(key: string, value: string): void {
    const old = this.entries.get(key);
    if (old !== undefined) {
      this.entries.delete(key);
      this.used -= key.length + old.length;
    }
    const cost = key.length + value.length;
    if (cost > this.capacity) return;
    for (const [oldestKey, oldestValue] of this.entries) {
      if (this.used + cost <= this.capacity) break;
      this.entries.delete(oldestKey);
      this.used -= oldestKey.length + oldestValue.length;
    }
    this.entries.set(key, value);
    this.used += cost;
  }

  /** Forgets everything. */
  clear(): void {
    this.entries.clear();
    this.used = 0;
  }
}
