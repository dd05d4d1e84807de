import type { FastifyInstance } from 'fastify';
import { SIGNED_IN } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { optional, parseBody, str } from '../http/validate.js';

/** Page views kept in all; the oldest go first. */
export const ANALYTICS_KEPT = 10_000;
const ANALYTICS_BODY_LIMIT = 16 * 1024;

export function registerAnalyticsRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const prune = () =>
    db.prepare('DELETE FROM analytics_events WHERE id <= (SELECT MAX(id) FROM analytics_events) - ?').run(ANALYTICS_KEPT);

  app.post('/api/analytics/heartbeat', { ...SIGNED_IN, bodyLimit: ANALYTICS_BODY_LIMIT }, async (request) => {
    const user = currentUser(request);
    db.prepare('UPDATE users SET last_seen_at = ? WHERE id = ?').run(ctx.stamp.nowIso(), user.id);
    return { data: { ok: true } };
  });

  app.post('/api/analytics/log', { ...SIGNED_IN, bodyLimit: ANALYTICS_BODY_LIMIT }, async (request) => {
    const user = currentUser(request);
    const body = parseBody(
      {
        event: str({ min: 1, max: 100 }),
        category: optional(str({ max: 100 })),
      },
      request.body,
    );
    const raw = (request.body ?? {}) as { resourceMeta?: unknown };
    const meta = typeof raw.resourceMeta === 'object' && raw.resourceMeta !== null ? JSON.stringify(raw.resourceMeta) : null;
    db.prepare('INSERT INTO analytics_events (user_id, kind, event, category, meta, at) VALUES (?, ?, ?, ?, ?, ?)').run(
      user.id,
      'log',
      body.event,
      body.category ?? null,
      meta && meta.length <= 4096 ? meta : null,
      ctx.stamp.nowIso(),
    );
    prune();
    return { data: { ok: true } };
  });
}
