// A stand-in for XMLHttpRequest that a test answers by hand.

type Listener = (event: ProgressEvent) => void;

class FakeTarget {
  private readonly listeners = new Map<string, Listener[]>();
  addEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  emit(type: string, init: ProgressEventInit = {}): void {
    for (const listener of this.listeners.get(type) ?? []) listener(new ProgressEvent(type, init));
  }
}

export class FakeXhr extends FakeTarget {
  static last: FakeXhr | null = null;
  readonly upload = new FakeTarget();
  readonly headers: Record<string, string> = {};
  method = '';
  url = '';
  withCredentials = false;
  responseType = '';
  status = 0;
  response: unknown = null;
  sent: unknown = undefined;

  constructor() {
    super();
    FakeXhr.last = this;
  }
  open(method: string, url: string): void {
    this.method = method;
    this.url = url;
  }
  setRequestHeader(name: string, value: string): void {
    this.headers[name] = value;
  }
  send(body: unknown): void {
    this.sent = body;
  }

  /** Finishes the request with `status` and a body. */
  answer(status: number, body: string | Uint8Array = ''): void {
    this.status = status;
    const bytes = typeof body === 'string' ? new TextEncoder().encode(body) : body;
    this.response = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    this.emit('load');
  }
}

export function lastRequest(): FakeXhr {
  if (FakeXhr.last === null) throw new Error('no request was opened');
  return FakeXhr.last;
}
