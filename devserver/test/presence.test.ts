import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { ManualClock } from '../src/clock.js';
import { PRESENCE_INTERVAL_MS, PresenceTracker, type PresenceState } from '../src/chat/presence.js';
import { DANA, HANA, MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

describe('presence changes, at most one per member in 10 s', () => {
  /** A tracker over a manual clock whose waiting sends run when the test moves the clock past them. */
  function tracker() {
    const clock = new ManualClock();
    const connected = new Set<string>();
    const told: string[] = [];
    let timers: { at: number; run: () => void }[] = [];
    const presence = new PresenceTracker({
      isConnected: (userId) => connected.has(userId),
      peersOf: () => ['peer'],
      publish: (_to, change) => told.push(`${change.userId}:${change.state}`),
      now: () => clock.now(),
      schedule: (run, ms) => {
        const timer = { at: clock.now() + ms, run };
        timers.push(timer);
        return () => (timers = timers.filter((other) => other !== timer));
      },
    });
    const advance = (ms: number) => {
      clock.advance(ms);
      const due = timers.filter((timer) => timer.at <= clock.now());
      timers = timers.filter((timer) => timer.at > clock.now());
      for (const timer of due) timer.run();
    };
    const open = (userId: string) => {
      connected.add(userId);
      presence.streamsChanged(userId);
    };
    const closeAll = (userId: string) => {
      connected.delete(userId);
      presence.streamsChanged(userId);
    };
    return { presence, told, advance, open, closeAll, pending: () => timers.length };
  }

  const cases: { name: string; steps: (t: ReturnType<typeof tracker>) => void; told: string[] }[] = [
    {
      name: 'the first change goes at once',
      steps: (t) => t.open('m'),
      told: ['m:active'],
    },
    {
      name: 'a change inside the interval waits for its end',
      steps: (t) => {
        t.open('m');
        t.advance(3_000);
        t.presence.setAway('m', true);
        t.advance(PRESENCE_INTERVAL_MS - 3_001);
      },
      told: ['m:active'],
    },
    {
      name: 'changes inside the interval send only the last state, at its end',
      steps: (t) => {
        t.open('m');
        t.presence.setAway('m', true);
        t.presence.setAway('m', false);
        t.presence.setAway('m', true);
        t.advance(PRESENCE_INTERVAL_MS);
      },
      told: ['m:active', 'm:away'],
    },
    {
      name: 'a change undone inside the interval sends nothing more',
      steps: (t) => {
        t.open('m');
        t.presence.setAway('m', true);
        t.presence.setAway('m', false);
        t.advance(PRESENCE_INTERVAL_MS);
      },
      told: ['m:active'],
    },
    {
      name: 'after the interval a change goes at once',
      steps: (t) => {
        t.open('m');
        t.advance(PRESENCE_INTERVAL_MS);
        t.presence.setAway('m', true);
      },
      told: ['m:active', 'm:away'],
    },
    {
      name: 'the last stream closing is offline, and away is forgotten with it',
      steps: (t) => {
        t.open('m');
        t.presence.setAway('m', true);
        t.advance(PRESENCE_INTERVAL_MS);
        t.closeAll('m');
        t.advance(PRESENCE_INTERVAL_MS);
        t.open('m');
        t.advance(PRESENCE_INTERVAL_MS);
      },
      told: ['m:active', 'm:away', 'm:offline', 'm:active'],
    },
    {
      name: 'each member has an interval of their own',
      steps: (t) => {
        t.open('m');
        t.open('p');
        t.presence.setAway('m', true);
      },
      told: ['m:active', 'p:active'],
    },
    {
      name: 'idle signals without a stream tell nobody',
      steps: (t) => {
        t.presence.setAway('m', true);
        t.presence.setAway('m', false);
      },
      told: [],
    },
  ];

  it.each(cases)('$name', ({ steps, told }) => {
    const t = tracker();
    steps(t);
    expect(t.told).toEqual(told);
  });

  it('stops its waiting sends', () => {
    const t = tracker();
    t.open('m');
    t.presence.setAway('m', true);
    t.presence.stop();
    expect(t.pending()).toBe(0);
  });

  it('hears nothing once stopped: streams closing as the server shuts down start no send that would outlive its database', () => {
    const t = tracker();
    t.open('m');
    t.presence.stop();
    t.closeAll('m');
    t.presence.setAway('m', true);
    t.advance(60_000);
    expect(t.pending()).toBe(0);
    expect(t.told).toEqual(['m:active']);
  });
});

describe('presence and typing through the server', () => {
  let t: TestServer;
  let token: Record<'priya' | 'marcus' | 'hana' | 'dana', string>;
  let pair: string;
  const open: WebSocket[] = [];

  interface Listener {
    socket: WebSocket;
    frames: { type: string; data: Json }[];
  }

  function connect(as: string): Promise<Listener> {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(as)}`);
      open.push(socket);
      const listener: Listener = { socket, frames: [] };
      socket.on('message', (raw) => listener.frames.push(JSON.parse(String(raw))));
      socket.once('open', () => resolve(listener));
      socket.once('error', reject);
    });
  }

  const of = (listener: Listener, type: string) => listener.frames.filter((frame) => frame.type === type).map((frame) => frame.data);
  const closed = (socket: WebSocket) => new Promise((resolve) => (socket.readyState === WebSocket.CLOSED ? resolve(null) : socket.once('close', resolve)));

  /** Waits until a marker message in General reached each listener, so anything sent to them before it has arrived too. */
  let markers = 0;
  async function settled(...listeners: Listener[]) {
    const body = `marker ${++markers}`;
    const general = (await t.call('GET', '/api/chat/channels', { token: token.priya })).body.data.find((c: Json) => c.name === 'General').id;
    await t.call('POST', `/api/chat/channels/${general}/messages`, { token: token.priya, body: { body } });
    await expect.poll(() => listeners.every((l) => l.frames.some((f) => f.type === 'message' && f.data.body === body))).toBe(true);
  }

  beforeAll(async () => {
    t = await startTestServer();
    token = { priya: await t.signIn(PRIYA), marcus: await t.signIn(MARCUS), hana: await t.signIn(HANA), dana: await t.signIn(DANA) };
    const created = await t.call('POST', '/api/chat/channels', { token: token.priya, body: { type: 'GROUP', name: 'Pair', memberIds: [t.userId(MARCUS)] } });
    pair = created.body.data.id;
  });
  afterAll(async () => {
    for (const socket of open) socket.terminate();
    await t.close();
  });

  it('tells a member’s streams opening, idle, return and last close only to those who share a conversation', async () => {
    const priya = await connect(token.priya);
    // Of another company: shares no conversation with Marcus.
    const dana = await connect(token.dana);
    const marcusId = t.userId(MARCUS);
    const heard = () => of(priya, 'presence').filter((change) => change.userId === marcusId).map((change) => change.state as PresenceState);

    const desktop = await connect(token.marcus);
    const tab = await connect(token.marcus);
    await expect.poll(heard).toEqual(['active']);
    expect((await t.call('GET', '/api/chat/presence', { token: token.priya })).body.data[marcusId]).toBe('active');

    t.clock.advance(PRESENCE_INTERVAL_MS);
    expect((await t.call('PUT', '/api/chat/presence', { token: token.marcus, body: { away: true } })).status).toBe(204);
    await expect.poll(heard).toEqual(['active', 'away']);

    t.clock.advance(PRESENCE_INTERVAL_MS);
    desktop.socket.close();
    await closed(desktop.socket);
    await settled(priya);
    expect(heard()).toEqual(['active', 'away']);
    tab.socket.close();
    await closed(tab.socket);
    await expect.poll(heard).toEqual(['active', 'away', 'offline']);
    expect((await t.call('GET', '/api/chat/presence', { token: token.priya })).body.data[marcusId]).toBe('offline');

    // Anything sent to her went out with the changes Priya has long since heard.
    expect(of(dana, 'presence')).toEqual([]);
    expect((await t.call('GET', '/api/chat/presence', { token: token.dana })).body.data).not.toHaveProperty(marcusId);
  });

  it('refuses an idle signal that is not a yes or no', async () => {
    const answer = await t.call('PUT', '/api/chat/presence', { token: token.marcus, body: { away: 'soon' } });
    expect(answer.status).toBe(400);
  });

  it('sends typing to the conversation’s other members only, and refuses it from outside', async () => {
    const [priya, marcus, hana, dana] = await Promise.all([connect(token.priya), connect(token.marcus), connect(token.hana), connect(token.dana)]);
    t.clock.advance(60_000);
    const typed = await t.call('POST', `/api/chat/channels/${pair}/typing`, { token: token.marcus });
    expect(typed.status).toBe(204);
    // Again at once: answered, but not sent on.
    expect((await t.call('POST', `/api/chat/channels/${pair}/typing`, { token: token.marcus })).status).toBe(204);

    const refused = await Promise.all(
      [token.hana, token.dana].map((as) => t.call('POST', `/api/chat/channels/${pair}/typing`, { token: as }).then((reply) => reply.status)),
    );
    expect(refused).toEqual([404, 404]);

    await settled(priya, marcus, hana);
    await expect.poll(() => of(priya, 'typing')).toEqual([{ channelId: pair, userId: t.userId(MARCUS), fullName: 'Marcus Lee' }]);
    expect([of(marcus, 'typing'), of(hana, 'typing'), of(dana, 'typing')]).toEqual([[], [], []]);
  });

  it('lists presence and typing among what the server offers', async () => {
    const answer = await t.call('GET', '/api/chat/capabilities', { token: token.priya });
    expect(answer.body.data).toMatchObject({ presence: true, typing: true });
  });
});
