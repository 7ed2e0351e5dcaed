import {
  EventHub,
  type Args,
  type EventHandler,
  type ServiceName,
  type Transport,
} from "./transport";

/** Answers one request; a thrown value (an error text, say) becomes the rejection. */
export type FakeHandler = (args: Args) => unknown;

export interface FakeCall {
  kind: "command" | "service";
  name: string;
  args: Args;
}

/**
 * A transport that answers from tables of handlers and records every request: tests inject it,
 * and the page uses one when it runs in a plain browser. Requests without a handler reject with
 * the text "<name> is not available".
 */
export class FakeTransport implements Transport {
  readonly calls: FakeCall[] = [];
  printCount = 0;
  private readonly hub = new EventHub();

  constructor(
    public commands: Record<string, FakeHandler> = {},
    public services: Partial<Record<ServiceName, FakeHandler>> = {},
  ) {}

  command(name: string, args: Args): Promise<unknown> {
    return this.answer("command", name, args, this.commands[name]);
  }

  service(name: ServiceName, args: Args): Promise<unknown> {
    return this.answer("service", name, args, this.services[name]);
  }

  subscribe(event: string, handler: EventHandler): Promise<() => void> {
    return Promise.resolve(this.hub.subscribe(event, handler));
  }

  print(): void {
    this.printCount += 1;
  }

  /** Delivers an event as the shell would. */
  emit(event: string, payload: unknown = null): void {
    this.hub.dispatch(event, payload);
  }

  /** The requests made so far with this name. */
  callsOf(name: string): FakeCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  private async answer(
    kind: FakeCall["kind"],
    name: string,
    args: Args,
    handler: FakeHandler | undefined,
  ): Promise<unknown> {
    // The web view's channel clones every request; what cannot be cloned (a reactive proxy, a
    // function) fails there, so it fails here too.
    args = structuredClone(args);
    this.calls.push({ kind, name, args });
    if (!handler) throw `${name} is not available`;
    return await handler(args);
  }
}
