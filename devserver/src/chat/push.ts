import type { FastifyInstance } from 'fastify';
import { CHAT } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { badRequest, conflict } from '../http/errors.js';
import { nullable, num, object, oneOf, optional, parseBody, str } from '../http/validate.js';

/**
 * Web push subscriptions and mobile device tokens, stored per user. Pushes go out from
 * `pushSender.ts`; device tokens are kept for the mobile shell but get no pushes here.
 */
export function registerPushRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.get('/api/chat/push/vapid-public-key', CHAT, async () => ({ data: { publicKey: ctx.vapidPublicKey } }));

  app.post('/api/chat/push/subscribe', CHAT, async (request) => {
    const user = currentUser(request);
    const body = parseBody(
      {
        endpoint: str({ min: 1, max: 2048 }),
        expirationTime: optional(nullable(num({ min: 0, max: Number.MAX_SAFE_INTEGER }))),
        keys: object({ p256dh: str({ min: 1, max: 256 }), auth: str({ min: 1, max: 256 }) }),
      },
      request.body,
    );
    const refusal = ctx.push.endpointRefusal(body.endpoint);
    if (refusal !== null) throw badRequest(refusal);
    // A subscription stays with the account that registered it; only that account may renew it.
    const { changes } = db
      .prepare(
        `INSERT INTO push_subscriptions (endpoint, user_id, p256dh, auth, expiration_time, created_at) VALUES (?, ?, ?, ?, ?, ?)
         ON CONFLICT(endpoint) DO UPDATE SET p256dh = excluded.p256dh, auth = excluded.auth, expiration_time = excluded.expiration_time
         WHERE push_subscriptions.user_id = excluded.user_id`,
      )
      .run(body.endpoint, user.id, body.keys.p256dh, body.keys.auth, body.expirationTime ?? null, ctx.stamp.nowIso());
    if (changes === 0) throw conflict('This push subscription belongs to another account.');
    return { data: { subscribed: true } };
  });

  app.delete('/api/chat/push/subscribe', CHAT, async (request) => {
    const user = currentUser(request);
    const query = parseBody({ endpoint: str({ min: 1, max: 2048 }) }, request.query);
    const { changes } = db
      .prepare('DELETE FROM push_subscriptions WHERE endpoint = ? AND user_id = ?')
      .run(query.endpoint, user.id);
    return { data: { removed: changes > 0 } };
  });

  app.post('/api/chat/push/devices', CHAT, async (request) => {
    const user = currentUser(request);
    const body = parseBody({ token: str({ min: 1, max: 4096 }), platform: oneOf(['android', 'ios']) }, request.body);
    const { changes } = db
      .prepare(
        `INSERT INTO push_devices (token, user_id, platform, created_at) VALUES (?, ?, ?, ?)
         ON CONFLICT(token) DO UPDATE SET platform = excluded.platform WHERE push_devices.user_id = excluded.user_id`,
      )
      .run(body.token, user.id, body.platform, ctx.stamp.nowIso());
    if (changes === 0) throw conflict('This device is registered to another account. Sign that account out on the device first.');
    return { data: { registered: true } };
  });

  app.delete('/api/chat/push/devices', CHAT, async (request) => {
    const user = currentUser(request);
    const query = parseBody({ token: str({ min: 1, max: 4096 }) }, request.query);
    const { changes } = db.prepare('DELETE FROM push_devices WHERE token = ? AND user_id = ?').run(query.token, user.id);
    return { data: { removed: changes > 0 } };
  });
}
