import type { FastifyInstance } from 'fastify';
import type { Clock } from '../clock.js';

/** Strips sign-in tokens from logged addresses. */
export function redactUrl(url: string): string {
  return url.replace(/([?&]token=)[^&]*/gi, '$1[redacted]');
}

/**
 * One request as one readable line: "09:41:07 POST /api/chat/channels/…/messages 201 4.2 ms"; `tag`
 * names a second port's server ("09:41:07 [:5173] GET /login 200 1.3 ms").
 */
export function requestLine(at: number, method: string, url: string, status: number, elapsedMs: number, tag = ''): string {
  const time = new Date(at).toTimeString().slice(0, 8);
  const ms = elapsedMs < 9.95 ? elapsedMs.toFixed(1) : Math.round(elapsedMs).toString();
  return `${time} ${tag ? `${tag} ` : ''}${method} ${redactUrl(url)} ${status} ${ms} ms`;
}

/**
 * Writes one line for every answered request, and one for every event stream opened: an
 * upgrade that passed its checks is taken over by the WebSocket, so no answer would be logged.
 */
export function logRequests(app: FastifyInstance, clock: Clock, write: (line: string) => void, tag: () => string = () => ''): void {
  app.addHook('onResponse', async (request, reply) => {
    write(requestLine(clock.now(), request.method, request.url, reply.statusCode, reply.elapsedTime, tag()));
  });
  app.addHook('preHandler', async (request, reply) => {
    if (request.ws) write(requestLine(clock.now(), request.method, request.url, 101, reply.elapsedTime, tag()));
  });
}
