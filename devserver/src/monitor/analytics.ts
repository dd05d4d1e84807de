import type { FastifyInstance } from 'fastify';
import { SIGNED_IN, SIGNED_IN_OR_ANONYMOUS } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { tooMany } from '../http/errors.js';
import { optional, parseBody, str } from '../http/validate.js';

/** Page views kept in all; the oldest go first. */
export const ANALYTICS_KEPT = 10_000;
const ANALYTICS_BODY_LIMIT = 16 * 1024;
/** Page views without a signed-in user (the sign-in page's) taken from one address per minute. */
export const ANONYMOUS_VIEWS_PER_MINUTE = 30;
const MINUTE = 60 * 1000;

export function registerAnalyticsRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;
  const prune = () =>
    db.prepare('DELETE FROM analytics_events WHERE id <= (SELECT MAX(id) FROM analytics_events) - ?').run(ANALYTICS_KEPT);

  app.post('/api/analytics/heartbeat', { ...SIGNED_IN, bodyLimit: ANALYTICS_BODY_LIMIT }, async (request) => {
    const user = currentUser(request);
    db.prepare('UPDATE users SET last_seen_at = ? WHERE id = ?').run(ctx.stamp.nowIso(), user.id);
    return { data: { ok: true } };
  });

  // The sign-in page logs its views before anyone is signed in; those count per address.
  app.post('/api/analytics/log', { ...SIGNED_IN_OR_ANONYMOUS, bodyLimit: ANALYTICS_BODY_LIMIT }, async (request) => {
    const user = request.user;
    const body = parseBody(
      {
        event: str({ min: 1, max: 100 }),
        category: optional(str({ max: 100 })),
      },
      request.body,
    );
    const raw = (request.body ?? {}) as { resourceMeta?: unknown };
    const meta = typeof raw.resourceMeta === 'object' && raw.resourceMeta !== null ? JSON.stringify(raw.resourceMeta) : null;
    if (!user) {
      const since = new Date(ctx.clock.now() - MINUTE).toISOString();
      const { n } = db
        .prepare('SELECT COUNT(*) AS n FROM analytics_events WHERE user_id IS NULL AND address = ? AND at > ?')
        .get(request.ip, since) as { n: number };
      if (n >= ANONYMOUS_VIEWS_PER_MINUTE) throw tooMany('Too many page views from this address. Try again in a minute.');
    }
    db.prepare('INSERT INTO analytics_events (user_id, address, kind, event, category, meta, at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
      user?.id ?? null,
      user ? null : request.ip,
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
