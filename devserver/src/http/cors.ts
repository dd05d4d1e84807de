import type { FastifyReply, FastifyRequest } from 'fastify';

/** The client's origins: the desktop host's scheme and the local web-mode pages. */
export const DEFAULT_CORS_ORIGINS = [
  'zelvo://app',
  'http://localhost:5173',
  'http://127.0.0.1:5173',
  'http://localhost:4173',
  'http://127.0.0.1:4173',
];

const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE, OPTIONS';
const ALLOWED_HEADERS = 'Authorization, Content-Type';

/**
 * Cross-origin access for an allow-list of exact origins, credentials included. A foreign
 * origin gets no CORS headers at all, so the browser keeps its pages out.
 */
export function corsHook(origins: readonly string[]) {
  const allowed = new Set(origins);
  return async (request: FastifyRequest, reply: FastifyReply) => {
    const origin = request.headers.origin;
    const permitted = typeof origin === 'string' && allowed.has(origin);
    reply.header('vary', 'Origin');
    if (permitted) {
      reply.header('access-control-allow-origin', origin);
      reply.header('access-control-allow-credentials', 'true');
      reply.header('access-control-expose-headers', 'Content-Disposition, Content-Length, Retry-After');
    }
    if (request.method === 'OPTIONS' && request.headers['access-control-request-method']) {
      if (!permitted) return reply.code(403).send({ error: 'This origin may not use the Zelvo server.' });
      return reply
        .code(204)
        .header('access-control-allow-methods', ALLOWED_METHODS)
        .header('access-control-allow-headers', ALLOWED_HEADERS)
        .header('access-control-max-age', '600')
        .send();
    }
  };
}

/**
 * The origins of pages this server serves itself: its public address, and `localhost` and
 * `127.0.0.1` of every port it listens on. A browser tab on the built client sends one of them.
 */
export function ownOrigins(publicUrl: string | null, ports: readonly number[]): Set<string> {
  const own = new Set<string>();
  if (publicUrl !== null && URL.canParse(publicUrl)) {
    const url = new URL(publicUrl);
    own.add(`${url.protocol}//${url.host}`);
  }
  for (const port of ports) {
    own.add(`http://localhost:${port}`);
    own.add(`http://127.0.0.1:${port}`);
  }
  return own;
}

/** An origin check for requests a browser makes without CORS (the WebSocket upgrade). */
export function originCheck(configured: readonly string[], own: () => Set<string>) {
  const allowed = new Set(configured);
  // No Origin header: not a browser page, so nothing for this check to protect.
  return (origin: string | undefined) => origin === undefined || allowed.has(origin) || own().has(origin);
}
