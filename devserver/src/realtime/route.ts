import type { FastifyInstance } from 'fastify';
import type { WebSocket } from 'ws';
import { CHAT_REFUSAL, CHAT_STREAM, mayReadChat } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { atDeadline } from './expiry.js';
import { CLOSE_UNAUTHORIZED } from './hub.js';

/** A socket that has not answered the ping sent one interval ago is terminated. */
export const PING_INTERVAL_MS = 30_000;
/** Often enough that a client waiting 60 s can miss two and still not give up on a live stream. */
export const HEARTBEAT_INTERVAL_MS = 25_000;
/** A client this far behind on reading is dropped rather than buffered without end. */
const MAX_BUFFERED_BYTES = 8 * 1024 * 1024;

export interface StreamTiming {
  readonly pingMs?: number;
  readonly heartbeatMs?: number;
}

/**
 * The event stream: `/ws/chat?token=`. The token is checked before the upgrade, so a
 * refused client gets a plain 401 and never an open socket. Clients only listen.
 *
 * Two checks keep a dead connection from looking alive: the protocol ping finds clients
 * that stopped answering, and a `heartbeat` event, which unlike a ping reaches the page,
 * lets a client find a server that stopped sending.
 */
export function registerRealtimeRoute(
  app: FastifyInstance,
  ctx: AppContext,
  originAllowed: (origin: string | undefined) => boolean,
  timing: StreamTiming = {},
): void {
  const heartbeatMs = timing.heartbeatMs ?? HEARTBEAT_INTERVAL_MS;
  const alive = new WeakSet<WebSocket>();
  const sockets = new Set<WebSocket>();
  const pinger = setInterval(() => {
    for (const socket of sockets) {
      if (!alive.has(socket)) {
        socket.terminate();
        continue;
      }
      alive.delete(socket);
      socket.ping();
    }
  }, timing.pingMs ?? PING_INTERVAL_MS);
  pinger.unref();
  const heartbeat = Buffer.from(JSON.stringify({ type: 'heartbeat', data: { intervalMs: heartbeatMs } }));
  const beater = setInterval(() => {
    for (const socket of sockets) socket.send(heartbeat, { binary: false });
  }, heartbeatMs);
  beater.unref();
  app.addHook('onClose', async () => {
    clearInterval(pinger);
    clearInterval(beater);
  });

  app.get(
    '/ws/chat',
    {
      ...CHAT_STREAM,
      websocket: true,
      preValidation: async (request, reply) => {
        if (!originAllowed(request.headers.origin)) {
          return reply.code(403).send({ error: 'This origin may not use the Zelvo server.' });
        }
      },
    },
    (socket, request) => {
      const user = currentUser(request);
      sockets.add(socket);
      alive.add(socket);
      socket.on('pong', () => alive.add(socket));
      socket.on('error', () => socket.terminate());
      socket.on('message', () => {
        // The stream is one-way; anything a client sends is ignored.
      });
      const remove = ctx.hub.add(user.id, user.token.jti, {
        send(text) {
          if (socket.bufferedAmount > MAX_BUFFERED_BYTES) {
            socket.terminate();
            return;
          }
          socket.send(text, { binary: false });
        },
        close(code, reason) {
          socket.close(code, reason);
        },
      });
      const cancelExpiry = atDeadline(user.token.exp * 1000, () => ctx.clock.now(), () => socket.close(CLOSE_UNAUTHORIZED, 'Token expired'));
      socket.on('close', () => {
        cancelExpiry();
        sockets.delete(socket);
        remove();
      });
      // Access may have changed while the upgrade was under way, after the check that let it in.
      if (!mayReadChat(ctx, user.id)) ctx.hub.closeUser(user.id, CHAT_REFUSAL);
    },
  );
}
