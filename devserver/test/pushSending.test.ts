import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { startPushService, type PushServiceStandIn, type StandInSubscription } from './support/pushService.js';
import { AARON, EMMA, MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
let service: PushServiceStandIn;
let priya: string;
let marcus: string;
let emma: string;
let direct: string;
let group: string;

beforeAll(async () => {
  service = await startPushService();
  // The stand-in runs on this machine, where pushes are otherwise never sent.
  t = await startTestServer({ pushAgent: service.agent, vapidSubject: 'mailto:ops@lumen.example', pushToPrivateAddresses: true });
  [priya, marcus, emma] = [await t.signIn(PRIYA), await t.signIn(MARCUS), await t.signIn(EMMA)];
  direct = (await t.call('POST', '/api/chat/channels', { token: marcus, body: { type: 'DIRECT', memberIds: [t.userId(PRIYA)] } })).body.data.id;
  group = (
    await t.call('POST', '/api/chat/channels', {
      token: marcus,
      body: { type: 'GROUP', name: 'Launch crew', memberIds: [t.userId(PRIYA), t.userId(EMMA)] },
    })
  ).body.data.id;
});
afterAll(async () => {
  await t.close();
  await service.close();
});

const subscribe = async (token: string, answer?: number): Promise<StandInSubscription> => {
  const subscription = service.subscribe(answer);
  expect((await t.call('POST', '/api/chat/push/subscribe', { token, body: subscription.json })).status).toBe(200);
  return subscription;
};
const send = async (channelId: string, body: string | null, token = marcus) => {
  expect((await t.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body: { body } })).status).toBe(201);
  await t.server.ctx.push.settled();
};
const pushesTo = (subscription: StandInSubscription) => service.received.filter((push) => push.id === subscription.id);
const stored = (subscription: StandInSubscription) =>
  t.server.ctx.db.prepare('SELECT 1 FROM push_subscriptions WHERE endpoint = ?').get(subscription.json.endpoint) !== undefined;

/** An open event stream for `token` until the returned function closes it. */
async function openStream(token: string): Promise<() => Promise<void>> {
  const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(token)}`);
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  return () =>
    new Promise((resolve) => {
      socket.once('close', () => resolve());
      socket.close();
    });
}

describe('web push for new messages', () => {
  it('reaches a member without an open stream encrypted for their subscription and signed with the server’s key', async () => {
    const phone = await subscribe(priya);
    await send(direct, '  Ship   it\n today  ');
    expect(service.refused).toEqual([]);
    const [push] = pushesTo(phone);
    expect(push?.payload).toEqual({ title: 'Marcus Lee', body: 'Ship it today', url: `/?channel=${direct}`, tag: `chat-${direct}` });
    const publicKey = (await t.call('GET', '/api/chat/push/vapid-public-key', { token: priya })).body.data.publicKey;
    expect(push?.signerKey).toBe(publicKey);
    expect(push?.vapid).toMatchObject({ aud: service.origin, sub: 'mailto:ops@lumen.example' });
    expect(Number(push?.ttl)).toBeGreaterThan(0);
  });

  it('goes to every subscription of every member not connected, never to the author nor to a member with an open stream', async () => {
    const before = service.received.length;
    const priyaLaptop = await subscribe(priya);
    const emmaTablet = await subscribe(emma);
    const marcusOwn = await subscribe(marcus);
    const closeEmmaStream = await openStream(emma);
    await send(group, 'Standup moved to 10');
    expect(pushesTo(emmaTablet)).toEqual([]);
    expect(pushesTo(marcusOwn)).toEqual([]);
    expect(pushesTo(priyaLaptop).map((push) => push.payload)).toEqual([
      { title: 'Marcus Lee · Launch crew', body: 'Standup moved to 10', url: `/?channel=${group}`, tag: `chat-${group}` },
    ]);
    // Priya's earlier subscription got it too.
    expect(service.received.length - before).toBe(2);

    await closeEmmaStream();
    await expect.poll(() => t.server.ctx.hub.isConnected(t.userId(EMMA))).toBe(false);
    await send(group, 'Back to normal');
    expect(pushesTo(emmaTablet)).toHaveLength(1);
  });

  it('goes only to members who may read the chat now', async () => {
    const priyaPhone = await subscribe(priya);
    const emmaPhone = await subscribe(emma);
    const aaron = await t.signIn(AARON);
    expect((await t.call('PATCH', `/api/company/members/${t.userId(EMMA)}/role`, { token: aaron, body: { role: 'OJT_TRAINEE' } })).status).toBe(200);
    await send(group, 'For chat members only');
    expect([pushesTo(priyaPhone).length, pushesTo(emmaPhone).length]).toEqual([1, 0]);
  });

  it.each([
    [410, false],
    [404, false],
    [500, true],
  ])('a push service answering %i: the subscription is kept: %s', async (status, kept) => {
    const logsBefore = t.logs.length;
    const subscription = await subscribe(priya, status);
    await send(direct, 'Are you there?');
    expect(pushesTo(subscription)).toHaveLength(1);
    expect(stored(subscription)).toBe(kept);
    const logged = t.logs.slice(logsBefore).join('\n');
    // A failure is logged by the push service's origin alone: the endpoint path is a secret address.
    expect(logged.includes(`Web push to ${service.origin} failed: ${status}`)).toBe(kept);
    expect(logged).not.toContain(subscription.id);
  });

  it.each([
    ['this machine’s name', (origin: string) => origin],
    ['this machine’s address', (origin: string) => origin.replace('localhost', '127.0.0.1')],
    ['this machine’s IPv6 address', (origin: string) => origin.replace('localhost', '[::1]')],
  ])('is not sent to %s, checked again at every send (a subscription stored before the rule)', async (_label, at) => {
    const guarded = await startTestServer({ pushAgent: service.agent });
    try {
      const subscription = service.subscribe();
      const endpoint = subscription.json.endpoint.replace(service.origin, at(service.origin));
      guarded.server.ctx.db
        .prepare('INSERT INTO push_subscriptions (endpoint, user_id, p256dh, auth, created_at) VALUES (?, ?, ?, ?, ?)')
        .run(endpoint, guarded.userId(PRIYA), subscription.json.keys.p256dh, subscription.json.keys.auth, new Date().toISOString());
      const general = (guarded.server.ctx.db.prepare("SELECT id FROM channels WHERE name = 'General'").get() as { id: string }).id;
      const sent = await guarded.call('POST', `/api/chat/channels/${general}/messages`, { token: await guarded.signIn(MARCUS), body: { body: 'Hello?' } });
      expect(sent.status).toBe(201);
      await guarded.server.ctx.push.settled();
      expect(pushesTo(subscription)).toEqual([]);
      expect(guarded.logs).toContainEqual(`Web push to ${new URL(endpoint).origin} refused: endpoint must be on a public host.`);
    } finally {
      await guarded.close();
    }
  });
});
