import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
let priya: string;
let marcus: string;
beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus] = [await t.signIn(PRIYA), await t.signIn(MARCUS)];
});
afterAll(() => t.close());

const owner = (table: 'push_subscriptions' | 'push_devices', column: 'endpoint' | 'token', value: string) =>
  (t.server.ctx.db.prepare(`SELECT user_id FROM ${table} WHERE ${column} = ?`).get(value) as { user_id: string } | undefined)?.user_id;

describe('push registrations stay with the account that made them', () => {
  it.each([
    {
      what: 'a web push subscription',
      route: '/api/chat/push/subscribe',
      body: (auth: string) => ({ endpoint: 'https://push.example/send/abc123', keys: { p256dh: 'key', auth } }),
      owner: () => owner('push_subscriptions', 'endpoint', 'https://push.example/send/abc123'),
      removal: `/api/chat/push/subscribe?endpoint=${encodeURIComponent('https://push.example/send/abc123')}`,
      refusal: 'This push subscription belongs to another account.',
    },
    {
      what: 'a device token',
      route: '/api/chat/push/devices',
      body: (platform: string) => ({ token: 'device-token-1', platform: platform === 'first' ? 'android' : 'ios' }),
      owner: () => owner('push_devices', 'token', 'device-token-1'),
      removal: '/api/chat/push/devices?token=device-token-1',
      refusal: 'This device is registered to another account. Sign that account out on the device first.',
    },
  ])('$what: another account cannot take it over; its owner renews and removes it', async ({ route, body, owner: ownerNow, removal, refusal }) => {
    expect((await t.call('POST', route, { token: priya, body: body('first') })).status).toBe(200);
    const takeover = await t.call('POST', route, { token: marcus, body: body('second') });
    expect([takeover.status, takeover.body.error, ownerNow()]).toEqual([409, refusal, t.userId(PRIYA)]);
    expect((await t.call('POST', route, { token: priya, body: body('second') })).status).toBe(200);
    expect((await t.call('DELETE', removal, { token: marcus })).body.data).toEqual({ removed: false });
    expect((await t.call('DELETE', removal, { token: priya })).body.data).toEqual({ removed: true });
    // Once its owner let it go, another account may register it.
    expect((await t.call('POST', route, { token: marcus, body: body('first') })).status).toBe(200);
    expect(ownerNow()).toBe(t.userId(MARCUS));
  });
});

describe('web push endpoints', () => {
  it.each([
    ['http://push.example/send/1', 'endpoint must be an https address.'],
    ['not an address', 'endpoint must be an https address.'],
    ['https://localhost/send/1', 'endpoint must be on a public host.'],
    ['https://push.localhost/send/1', 'endpoint must be on a public host.'],
    ['https://pushhost/send/1', 'endpoint must be on a public host.'],
    ['https://127.0.0.1/send/1', 'endpoint must be on a public host.'],
    ['https://2130706433/send/1', 'endpoint must be on a public host.'],
    ['https://[::1]/send/1', 'endpoint must be on a public host.'],
    ['https://[::ffff:127.0.0.1]/send/1', 'endpoint must be on a public host.'],
    ['https://10.1.2.3/send/1', 'endpoint must be on a public host.'],
    ['https://172.20.0.5/send/1', 'endpoint must be on a public host.'],
    ['https://192.168.1.1/send/1', 'endpoint must be on a public host.'],
    ['https://169.254.169.254/latest/meta-data', 'endpoint must be on a public host.'],
    ['https://100.64.0.1/send/1', 'endpoint must be on a public host.'],
    ['https://[fd00::1]/send/1', 'endpoint must be on a public host.'],
    ['https://[fe80::1]/send/1', 'endpoint must be on a public host.'],
    ['https://0.0.0.0/send/1', 'endpoint must be on a public host.'],
    ['https://fcm.googleapis.com/fcm/send/abc', null],
    ['https://8.8.8.8/send/1', null],
    ['https://[2606:4700::1111]/send/1', null],
  ])('%s: %s', async (endpoint, refusal) => {
    const answer = await t.call('POST', '/api/chat/push/subscribe', { token: priya, body: { endpoint, keys: { p256dh: 'key', auth: 'auth' } } });
    expect([answer.status, answer.body.error]).toEqual(refusal === null ? [200, undefined] : [400, refusal]);
  });
});
