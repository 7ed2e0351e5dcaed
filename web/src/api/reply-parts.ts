// Its native half: native/shell/reply_parts.h, which cuts a reply along its outline.
// Replies as the shell sends them when the page asks for parts. A short reply comes whole, as
// {"value": ...}; a long one (a folder's files) as {"parts": number, "count": parts}, and the page
// takes the parts one request at a time from the "qmpart" handler. Each part is a list of
// records that rebuild the value in order:
//   [0, key]         opens an object,
//   [1, key]         opens an array,
//   [2, key, value]  a whole value,
//   [3]              closes the object or array opened last,
// where `key` names the member inside an object ("" elsewhere). The window hands each part over
// on its own and the page takes each in a task of its own, so neither is held up for long.

/** The name of the script message handler that gives out the parts. */
export const PART_HANDLER_NAME = "qmpart";

/** Asks the shell for part `index` of parted reply `parts`. */
export type TakePart = (request: { parts: number; index: number }) => Promise<unknown>;

const INVALID = "reply part invalid";

interface Open {
  container: Record<string, unknown> | unknown[];
}

/** Rebuilds a value from its records, part after part. */
export class PartAssembler {
  private root: unknown = undefined;
  private readonly open: Open[] = [];
  private started = false;

  /** Adds one part's records. */
  add(records: unknown): void {
    if (!Array.isArray(records)) throw new Error(INVALID);
    for (const record of records) this.addRecord(record);
  }

  /** The value, once every part has been added. */
  value(): unknown {
    if (!this.started || this.open.length > 0) throw new Error(INVALID);
    return this.root;
  }

  private addRecord(record: unknown): void {
    if (!Array.isArray(record)) throw new Error(INVALID);
    const [kind, key, value] = record as [unknown, unknown, unknown];
    if (kind === 3) {
      if (this.open.pop() === undefined) throw new Error(INVALID);
      return;
    }
    if (typeof key !== "string") throw new Error(INVALID);
    let item: unknown;
    if (kind === 0) item = {};
    else if (kind === 1) item = [];
    else if (kind === 2) item = value;
    else throw new Error(INVALID);
    this.place(key, item);
    if (kind !== 2) this.open.push({ container: item as Open["container"] });
  }

  private place(key: string, item: unknown): void {
    const parent = this.open.at(-1);
    if (parent === undefined) {
      if (this.started) throw new Error(INVALID);
      this.started = true;
      this.root = item;
    } else if (Array.isArray(parent.container)) {
      parent.container.push(item);
    } else {
      // Defined, not assigned, as JSON.parse does: a member named "__proto__" stays a member.
      Object.defineProperty(parent.container, key, {
        value: item,
        writable: true,
        enumerable: true,
        configurable: true,
      });
    }
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The value of a reply to a request that asked for parts, taking the parts where it has them. */
export async function unwrapReply(reply: unknown, takePart: TakePart): Promise<unknown> {
  if (!isRecord(reply)) throw new Error(INVALID);
  if (!("parts" in reply)) return reply.value;
  const { parts, count } = reply;
  if (typeof parts !== "number" || typeof count !== "number") throw new Error(INVALID);
  const assembler = new PartAssembler();
  for (let index = 0; index < count; index += 1) {
    assembler.add(await takePart({ parts, index }));
  }
  return assembler.value();
}
