import type { FastifyInstance } from 'fastify';
import { CHAT } from '../auth/access.js';
import type { AppContext } from '../context.js';

/**
 * What this server offers beyond the chat API the client was first written against, so a client
 * can use each extension where it is offered and do without it elsewhere. A server that answers
 * 404 here offers none of them.
 */
export function capabilities(ctx: AppContext) {
  return {
    /** `GET /api/chat/search`. */
    search: true,
    /** `around=` and `after=` on a conversation's message list. */
    messageAround: true,
    /** A post's `clientMessageId`, answered with the stored message when repeated. */
    clientMessageId: true,
    /** The event stream's `heartbeat` event. */
    heartbeat: true,
    /** A stream closed with 4403 when its member loses the chat. */
    accessLossClose: true,
    /** Posts beyond a member's rate answered 429 with `Retry-After` (this server may run without it). */
    postingLimit: ctx.postingLimit !== null,
    /** Members' presence: `GET`/`PUT /api/chat/presence` and the `presence` event. */
    presence: true,
    /** `POST /api/chat/channels/{id}/typing` and the `typing` event. */
    typing: true,
  };
}

export function registerCapabilitiesRoute(app: FastifyInstance, ctx: AppContext): void {
  app.get('/api/chat/capabilities', CHAT, async () => ({ data: capabilities(ctx) }));
}
