import type { FastifyInstance } from 'fastify';
import { CHAT } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { parseId } from '../http/validate.js';
import { channelWithMembers, requireActive } from './records.js';

/** Clients signal every 3 s while keys are pressed; signals closer than this are dropped, so a client can't flood the others. */
export const TYPING_MIN_INTERVAL_MS = 1_000;

/**
 * "Someone is typing": a member's client signals it while they write in a conversation, and the
 * conversation's other members hear a `typing` event. Nothing is stored; the indicator expires on
 * the listening side.
 */
export function registerTypingRoute(app: FastifyInstance, ctx: AppContext): void {
  const lastSignal = new Map<string, number>();

  app.post('/api/chat/channels/:id/typing', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const channelId = parseId((request.params as { id: string }).id);
    const { channel, memberIds } = channelWithMembers(ctx, channelId, user.id);
    requireActive(channel);
    const key = `${user.id}:${channel.id}`;
    const now = ctx.clock.now();
    const last = lastSignal.get(key);
    if (last === undefined || now - last >= TYPING_MIN_INTERVAL_MS || now < last) {
      lastSignal.set(key, now);
      const others = memberIds.filter((memberId) => memberId !== user.id);
      ctx.emit(others, 'typing', { channelId: channel.id, userId: user.id, fullName: user.fullName });
    }
    return reply.code(204).send();
  });
}
