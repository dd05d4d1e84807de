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
  /** Silence after which a stream from a server that sends heartbeats counts as dead. */
  readonly silenceLimitMs?: number;
  readonly page?: { readonly document: Document; readonly window: Window };
}

const CONNECTING = 0;
const OPEN = 1;
export const RECONNECT_DELAY_MS = 3000;
/** Two heartbeats missed and some: the server sends one every 25 s. */
export const SILENCE_LIMIT_MS = 60_000;
/** The server's close when the user may no longer read the chat: the stream stops reconnecting. */
export const CLOSE_FORBIDDEN = 4403;
/** Told to listeners after that close, with the server's reason, so the page can load what the user may open now. */
export const ACCESS_LOST = 'access_lost';
/** Sent by the page itself when the system wakes from sleep (the desktop host or the mobile shell tells it). */
export const RESUME_EVENT = 'zelvo:resume';

/**
 * One event stream per page, open while anyone listens. It reconnects 3 s
 * after every close, at once when the page becomes visible with no open
 * socket, and at once in any case when the network comes back or the system
 * wakes from sleep: a socket that looks open then may have died meanwhile
 * without a word. It tells its listeners `reconnected` on every open after the
 * first so they can catch up on what they missed.
 *
 * A server that sends `heartbeat` events is expected to keep sending: once one
 * has come, a minute with no frame at all counts as a dead stream, replaced at
 * once. A server without heartbeats is never judged by its silence.
 *
 * A close with 4403 (the user may no longer read the chat) is final: the
 * stream tells its listeners `access_lost` and reconnects no more until it
 * is started again.
 */
export function createRealtimeStream(options: StreamOptions) {
  const openSocket = options.openSocket ?? ((address: string) => new WebSocket(address) as StreamSocket);
  const delay = options.reconnectDelayMs ?? RECONNECT_DELAY_MS;
  const silenceLimit = options.silenceLimitMs ?? SILENCE_LIMIT_MS;
  const page = options.page ?? { document, window };

  const listeners: RealtimeListener[] = [];
  // Listeners that hear the stream while others keep it running, without starting it.
  const watchers = new Set<RealtimeListener>();
  let socket: StreamSocket | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let silence: ReturnType<typeof setTimeout> | null = null;
  let running = false;
  let hasConnected = false;
  let serverBeats = false;
  // Set by a 4403 close: nothing reconnects until the stream starts afresh.
  let refused = false;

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

  const cancelSilence = () => {
    if (silence !== null) clearTimeout(silence);
    silence = null;
  };

  // Counts from now the silence a heartbeating server's stream may keep.
  const heard = () => {
    cancelSilence();
    if (!serverBeats) return;
    silence = setTimeout(() => {
      silence = null;
      replace();
    }, silenceLimit);
  };

  const connect = () => {
    const current = openSocket(options.address());
    socket = current;
    heard();
    current.onopen = () => {
      if (socket !== current) return;
      heard();
      if (hasConnected) deliver({ type: 'reconnected', data: null });
      hasConnected = true;
    };
    current.onmessage = (message) => {
      if (socket !== current || typeof message.data !== 'string') return;
      const event = parseFrame(message.data);
      if (event?.type === 'heartbeat') serverBeats = true;
      heard();
      if (event !== null && event.type !== 'heartbeat') deliver(event);
    };
    current.onclose = (event) => {
      if (!running || socket !== current) return;
      cancelTimer();
      cancelSilence();
      if (event.code === CLOSE_FORBIDDEN) {
        refused = true;
        deliver({ type: ACCESS_LOST, data: { reason: event.reason } });
        return;
      }
      timer = setTimeout(() => {
        timer = null;
        connect();
      }, delay);
    };
    current.onerror = () => current.close();
  };

  /** Gives up the current socket, whatever it looks like, for a new one now. */
  const replace = () => {
    if (!running || refused) return;
    cancelTimer();
    const old = socket;
    socket = null; // so its close schedules nothing
    old?.close();
    connect();
  };

  const wake = () => {
    if (!running || refused || page.document.visibilityState !== 'visible') return;
    if (socket !== null && (socket.readyState === OPEN || socket.readyState === CONNECTING)) return;
    cancelTimer();
    connect();
  };

  const start = () => {
    running = true;
    refused = false;
    connect();
    page.document.addEventListener('visibilitychange', wake);
    page.window.addEventListener('online', replace);
    page.window.addEventListener(RESUME_EVENT, replace);
  };

  const stop = () => {
    running = false;
    hasConnected = false;
    serverBeats = false;
    cancelTimer();
    cancelSilence();
    page.document.removeEventListener('visibilitychange', wake);
    page.window.removeEventListener('online', replace);
    page.window.removeEventListener(RESUME_EVENT, replace);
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
