import type { FastifyInstance } from 'fastify';
import type { Clock } from '../clock.js';
import { queryPairs } from './queryPairs.js';

/** Query members whose values are secrets: sign-in tokens, and push endpoints (secret addresses). */
const SECRET_NAMES = new Set(['token', 'endpoint']);

/** Strips secrets from a logged address: the value of every query member whose decoded name is one (`%74oken=` too). */
export function redactUrl(url: string): string {
  const start = url.indexOf('?');
  if (start < 0) return url;
  const pairs = queryPairs(url).map((pair) => (SECRET_NAMES.has(pair.name.trim().toLowerCase()) ? `${pair.rawName}=[redacted]` : pair.raw));
  return `${url.slice(0, start)}?${pairs.join('&')}`;
}

/**
 * A log line that cannot steer the terminal it is read in: control characters (escape sequences
 * among them), invisible format characters such as bidirectional overrides, and line and
 * paragraph separators are written as `\xHH` / `\u{H}`. Every line the server logs passes here,
 * so no caller can forget a value someone else chose.
 */
export function logSafe(line: string): string {
  return line.replace(/[\p{Cc}\p{Cf}\u2028\u2029]/gu, (character) => {
    const code = character.codePointAt(0)!;
    return code < 0x100 ? `\\x${code.toString(16).padStart(2, '0')}` : `\\u{${code.toString(16)}}`;
  });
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
