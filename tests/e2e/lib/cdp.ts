// A small Chrome DevTools Protocol client for the host's web engine. The
// engine exposes every window's page on its debugging port; tests evaluate
// script in those pages to read the documents and call the desktop bridge.
import WebSocket from 'ws';

export interface Target {
  id: string;
  title: string;
  url: string;
  type: string;
  webSocketDebuggerUrl: string;
}

export async function listTargets(port: number): Promise<Target[]> {
  const response = await fetch(`http://127.0.0.1:${port}/json/list`);
  if (!response.ok) throw new Error(`debugging port answered ${response.status}`);
  return ((await response.json()) as Target[]).filter((t) => t.type === 'page');
}

export class PageSession {
  private nextId = 1;
  private readonly pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
  private readonly eventHandlers = new Set<(method: string, params: unknown) => void>();

  private constructor(private readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const message = JSON.parse(String(data)) as {
        id?: number;
        result?: unknown;
        error?: { message: string };
        method?: string;
        params?: unknown;
      };
      if (message.id !== undefined) {
        const call = this.pending.get(message.id);
        if (!call) return;
        this.pending.delete(message.id);
        if (message.error) call.reject(new Error(message.error.message));
        else call.resolve(message.result);
      } else if (message.method) {
        for (const handler of this.eventHandlers) handler(message.method, message.params);
      }
    });
    socket.on('close', () => {
      for (const call of this.pending.values()) call.reject(new Error('page connection closed'));
      this.pending.clear();
    });
  }

  static async connect(target: Target): Promise<PageSession> {
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise<void>((resolve, reject) => {
      socket.once('open', () => resolve());
      socket.once('error', reject);
    });
    return new PageSession(socket);
  }

  send<T = unknown>(method: string, params: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  onEvent(handler: (method: string, params: unknown) => void): () => void {
    this.eventHandlers.add(handler);
    return () => this.eventHandlers.delete(handler);
  }

  /** Evaluates an expression (awaiting promises) and answers its JSON value; a thrown error or rejection throws here. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const result = await this.send<{
      result: { value?: T; description?: string };
      exceptionDetails?: { text: string; exception?: { description?: string; value?: unknown } };
    }>('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      const ex = result.exceptionDetails.exception;
      throw new EvaluationError(ex?.value !== undefined ? ex.value : (ex?.description ?? result.exceptionDetails.text));
    }
    return result.result.value as T;
  }

  close(): void {
    this.socket.close();
  }
}

/** A rejection from the page; `value` is what the page threw (the host's message string for a failed command). */
export class EvaluationError extends Error {
  constructor(readonly value: unknown) {
    super(typeof value === 'string' ? value : JSON.stringify(value));
  }
}
