import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { REQUEST_WINDOW_MS } from '../src/auth/otp.js';
import { UNSENT_KEPT_MS } from '../src/chat/unsent.js';
import { CLOSE_TOO_MANY, MAX_STREAMS_PER_USER } from '../src/realtime/hub.js';
import { HANA, MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

let t: TestServer;
let priya: string;
beforeAll(async () => {
  t = await startTestServer();
  priya = await t.signIn(PRIYA);
});
afterAll(() => t.close());

const HOUR = 60 * 60 * 1000;

describe('what is kept, and for how long', () => {
  it('removes chat uploads never sent after a day, and keeps Library uploads', async () => {
    const upload = async (route: string, name: string) =>
      (await t.upload(route, priya, { name, type: 'application/pdf', bytes: '%PDF' })).body.data as Json;
    const forgotten = await upload('/api/chat/attachments/upload', 'forgotten.pdf');
    const shelved = await upload('/api/chat/library/upload', 'shelved.pdf');
    t.clock.advance(UNSENT_KEPT_MS - HOUR);
    const recent = await upload('/api/chat/attachments/upload', 'recent.pdf');
    expect((await fetch(forgotten.fileUrl)).status).toBe(200);

    t.clock.advance(2 * HOUR);
    await upload('/api/chat/attachments/upload', 'trigger.pdf');
    expect([(await fetch(forgotten.fileUrl)).status, (await fetch(recent.fileUrl)).status, (await fetch(shelved.fileUrl)).status]).toEqual([404, 200, 200]);
    const group = (await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'GROUP', name: 'Late', memberIds: [t.userId(MARCUS)] } })).body.data.id;
    const late = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: priya, body: { attachments: [{ id: forgotten.id }] } });
    expect([late.status, late.body.error]).toEqual([400, 'An attachment isn’t one of your new uploads. Upload it again.']);
    const sent = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: priya, body: { attachments: [{ id: recent.id }] } });
    expect(sent.status).toBe(201);
    expect((await t.call('GET', '/api/chat/library?q=shelved', { token: priya })).body.data).toHaveLength(1);
  });

  it('prunes sign-in requests of strangers by time, through an index', async () => {
    for (let n = 0; n < 20; n++) await t.call('POST', '/auth/otp/request', { body: { email: `stranger-${n}@elsewhere.example` } });
    const count = () => (t.server.ctx.db.prepare('SELECT COUNT(*) AS n FROM otp_requests').get() as { n: number }).n;
    expect(count()).toBeGreaterThanOrEqual(20);
    t.clock.advance(REQUEST_WINDOW_MS);
    await t.call('POST', '/auth/otp/request', { body: { email: 'one-more@elsewhere.example' } });
    expect(count()).toBe(1);
    const plan = t.server.ctx.db.prepare('EXPLAIN QUERY PLAN DELETE FROM otp_requests WHERE requested_at <= ?').all(0) as { detail: string }[];
    expect(plan.map((step) => step.detail).join('; ')).toMatch(/USING (COVERING )?INDEX otp_requests_time/);
  });

  it('keeps at most the newest event streams of one user open, closing the oldest', async () => {
    const token = await t.signIn(HANA);
    const address = `${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(token)}`;
    const streams: { socket: WebSocket; closed: Promise<number>; frames: string[] }[] = [];
    for (let n = 0; n <= MAX_STREAMS_PER_USER; n++) {
      const socket = new WebSocket(address);
      const frames: string[] = [];
      socket.on('message', (raw) => frames.push(String(raw)));
      const closed = new Promise<number>((resolve) => socket.on('close', (code) => resolve(code)));
      await new Promise((resolve) => socket.once('open', resolve));
      streams.push({ socket, closed, frames });
    }
    expect(await streams[0]!.closed).toBe(CLOSE_TOO_MANY);
    const dm = (await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'DIRECT', memberIds: [t.userId(HANA)] } })).body.data.id;
    await t.call('POST', `/api/chat/channels/${dm}/messages`, { token: priya, body: { body: 'to every open stream' } });
    await expect.poll(() => streams.slice(1).every((s) => s.frames.length === 1)).toBe(true);
    expect(streams[0]!.frames).toEqual([]);
    for (const s of streams) s.socket.terminate();
  });
});
