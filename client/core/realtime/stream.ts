import { parseFrame, type RealtimeEvent } from './events';

export type RealtimeListener = (event: RealtimeEvent) => void;

/** The part of a WebSocket the stream uses. */
export interface StreamSocket {
  readonly readyState: number;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  close(): void;
}

export interface StreamOptions {
  /** The address of the next connection attempt (it carries the current token). */
  readonly address: () => string;
  readonly openSocket?: (address: string) => StreamSocket;
  readonly reconnectDelayMs?: number;
  readonly page?: { readonly document: Document; readonly window: Window };
}

const CONNECTING = 0;
const OPEN = 1;
export const RECONNECT_DELAY_MS = 3000;

/**
 * One event stream per page, open while anyone listens. It reconnects 3 s
 * after every close, and at once when the page wakes up (visible again,
 * online again, resumed), and tells its listeners `reconnected` on every open
 * after the first so they can catch up on what they missed.
 */
export function createRealtimeStream(options: StreamOptions) {
  const openSocket = options.openSocket ?? ((address: string) => new WebSocket(address) as StreamSocket);
  const delay = options.reconnectDelayMs ?? RECONNECT_DELAY_MS;
  const page = options.page ?? { document, window };

  const listeners: RealtimeListener[] = [];
  // Listeners that hear the stream while others keep it running, without starting it.
  const watchers = new Set<RealtimeListener>();
  let socket: StreamSocket | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let running = false;
  let hasConnected = false;

  const deliver = (event: RealtimeEvent) => {
    for (const listener of [...listeners, ...watchers]) {
      try {
        listener(event);
      } catch (error) {
        // One listener's failure is neither the stream's nor the other listeners'.
        console.error(error);
      }
    }
  };

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const connect = () => {
    const current = openSocket(options.address());
    socket = current;
    current.onopen = () => {
      if (hasConnected) deliver({ type: 'reconnected', data: null });
      hasConnected = true;
    };
    current.onmessage = (message) => {
      if (typeof message.data !== 'string') return;
      const event = parseFrame(message.data);
      if (event !== null) deliver(event);
    };
    current.onclose = () => {
      if (!running || socket !== current) return;
      cancelTimer();
      timer = setTimeout(() => {
        timer = null;
        connect();
      }, delay);
    };
    current.onerror = () => current.close();
  };

  const wake = () => {
    if (!running || page.document.visibilityState !== 'visible') return;
    if (socket !== null && (socket.readyState === OPEN || socket.readyState === CONNECTING)) return;
    cancelTimer();
    connect();
  };

  const start = () => {
    running = true;
    connect();
    page.document.addEventListener('visibilitychange', wake);
    page.window.addEventListener('online', wake);
    page.window.addEventListener('zelvo:resume', wake);
  };

  const stop = () => {
    running = false;
    hasConnected = false;
    cancelTimer();
    page.document.removeEventListener('visibilitychange', wake);
    page.window.removeEventListener('online', wake);
    page.window.removeEventListener('zelvo:resume', wake);
    const last = socket;
    socket = null;
    last?.close();
  };

  return {
    subscribe(listener: RealtimeListener): () => void {
      listeners.push(listener);
      if (!running) start();
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        listeners.splice(listeners.indexOf(listener), 1);
        if (listeners.length === 0 && running) stop();
      };
    },
    /** Hears the events while the stream runs for others; never starts or stops it. */
    watch(listener: RealtimeListener): () => void {
      watchers.add(listener);
      return () => {
        watchers.delete(listener);
      };
    },
  };
}
