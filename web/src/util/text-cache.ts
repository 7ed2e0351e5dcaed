// Caches bounded by the total length of what they hold, for results that are costly to compute
// and cheap to keep (highlighted code boxes, rendered files).

/**
 * Keeps entries while the sum of their key lengths and value sizes stays within `capacity`
 * characters; adding past that drops the least recently used entries first. An entry larger than
 * the whole capacity is not kept at all. `sizeOf` gives a value's size in characters.
 */
export class SizedCache<V> {
  private readonly entries = new Map<string, { value: V; cost: number }>();
  private used = 0;

  constructor(
    readonly capacity: number,
    private readonly sizeOf: (value: V) => number,
  ) {}

  /** The number of characters held, keys included. */
  get size(): number {
    return this.used;
  }

  /** Whether `key` is held, without marking it as used. */
  has(key: string): boolean {
    return this.entries.has(key);
  }

  /** The value stored under `key`, marking it as the most recently used; undefined if absent. */
  get(key: string): V | undefined {
    const entry = this.entries.get(key);
    if (entry === undefined) return undefined;
    // A Map iterates in insertion order: moving the entry to the end keeps the oldest first.
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry.value;
  }

  /** Stores `value` under `key`, dropping the least recently used entries to make room. */
  set(key: string, value: V): void {
    const old = this.entries.get(key);
    if (old !== undefined) {
      this.entries.delete(key);
      this.used -= old.cost;
    }
    const cost = key.length + this.sizeOf(value);
    if (cost > this.capacity) return;
    for (const [oldestKey, oldest] of this.entries) {
      if (this.used + cost <= this.capacity) break;
      this.entries.delete(oldestKey);
      this.used -= oldest.cost;
    }
    this.entries.set(key, { value, cost });
    this.used += cost;
  }

  /** Forgets everything. */
  clear(): void {
    this.entries.clear();
    this.used = 0;
  }
}

/** A cache of strings, each value's size its length. */
export class TextCache extends SizedCache<string> {
  constructor(capacity: number) {
    super(capacity, (value) => value.length);
  }
}
