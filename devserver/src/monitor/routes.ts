import type { FastifyInstance } from 'fastify';
import { companyAdmin, SIGNED_IN } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { badRequest } from '../http/errors.js';
import { memberToChange } from '../users/changeable.js';
import { arrayOf, bool, isoTime, nullable, num, object, parseBody, parseId, str } from '../http/validate.js';

export const ACTIVITY_BODY_LIMIT = 256 * 1024;
const MAX_SAMPLES_PER_UPLOAD = 100;
/** Readings kept per user; older ones are pruned as new ones arrive. */
export const ACTIVITY_KEPT_PER_USER = 20_000;

const deviceLabel = str({ min: 1, max: 200, trim: true });
const sample = object({
  activeApp: nullable(str({ max: 500 })),
  windowTitle: nullable(str({ max: 2000 })),
  idleSeconds: num({ min: 0, max: 10 * 365 * 24 * 3600 }),
  active: bool,
  sampledAt: isoTime,
});

export function setMonitoringPolicy(ctx: AppContext, userId: string, enabled: boolean): void {
  ctx.db.prepare('UPDATE users SET monitoring_enabled = ? WHERE id = ?').run(enabled ? 1 : 0, userId);
}

export function registerMonitorRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.get('/api/monitor/policy', SIGNED_IN, async (request) => {
    const row = db.prepare('SELECT monitoring_enabled FROM users WHERE id = ?').get(currentUser(request).id) as {
      monitoring_enabled: number;
    };
    return { data: { enabled: row.monitoring_enabled === 1 } };
  });

  app.post('/api/monitor/consent', SIGNED_IN, async (request) => {
    const user = currentUser(request);
    const body = parseBody({ deviceLabel }, request.body);
    db.prepare('INSERT INTO monitor_consents (user_id, device_label, consented_at) VALUES (?, ?, ?)').run(
      user.id,
      body.deviceLabel,
      ctx.stamp.nowIso(),
    );
    return { data: { recorded: true } };
  });

  app.post('/api/monitor/activity', { ...SIGNED_IN, bodyLimit: ACTIVITY_BODY_LIMIT }, async (request) => {
    const user = currentUser(request);
    const body = parseBody(
      { deviceLabel, indicatorShown: bool, samples: arrayOf(sample, { max: MAX_SAMPLES_PER_UPLOAD }) },
      request.body,
    );
    // Monitoring is never covert: readings taken without the on-screen indicator are refused.
    if (!body.indicatorShown) throw badRequest('Activity is accepted only while the monitoring indicator is shown.');
    const receivedAt = ctx.stamp.nowIso();
    const insert = db.prepare(
      `INSERT INTO monitor_activity (user_id, device_label, active_app, window_title, idle_seconds, active, sampled_at, received_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    db.transaction(() => {
      for (const s of body.samples) {
        insert.run(user.id, body.deviceLabel, s.activeApp, s.windowTitle, s.idleSeconds, s.active ? 1 : 0, s.sampledAt, receivedAt);
      }
      db.prepare(
        `DELETE FROM monitor_activity WHERE user_id = ? AND id <=
         (SELECT id FROM monitor_activity WHERE user_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?)`,
      ).run(user.id, user.id, ACTIVITY_KEPT_PER_USER);
    })();
    return { data: { accepted: body.samples.length } };
  });

  // Development control: a company administrator switches monitoring on or off for a member.
  app.put('/api/monitor/policy/:userId', companyAdmin('Only company admins can change the monitoring policy.'), async (request) => {
    const admin = currentUser(request);
    const userId = parseId((request.params as { userId: string }).userId, 'userId');
    const body = parseBody({ enabled: bool }, request.body);
    // Monitoring is a change to a member like any other: never a super admin, never oneself.
    memberToChange(ctx, admin, userId, 'switch monitoring for');
    setMonitoringPolicy(ctx, userId, body.enabled);
    return { data: { userId, enabled: body.enabled } };
  });
}
