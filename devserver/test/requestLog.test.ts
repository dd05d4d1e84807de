import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { requestLine } from '../src/http/requestLog.js';
import { PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer({ requestLog: true, webPort: 0 });
});
afterAll(() => t.close());

describe('the request log', () => {
  it.each([
    [{ status: 201, ms: 4.25 }, 'POST /api/chat/channels 201 4.3 ms'],
    [{ status: 404, ms: 152.6 }, 'POST /api/chat/channels 404 153 ms'],
  ])('writes %j as one short line', ({ status, ms }, expected) => {
    const at = new Date(2026, 2, 2, 9, 41, 7).getTime();
    expect(requestLine(at, 'POST', '/api/chat/channels', status, ms)).toBe(`09:41:07 ${expected}`);
  });

  it('writes one line per request, with sign-in tokens taken out of addresses', async () => {
    const token = await t.signIn(PRIYA);
    await t.call('GET', '/auth/me', { token });
    await t.call('GET', '/sso/silent?return=%2F&token=secret-value');
    // A line is written once the answer has gone out, so it may come just after the client has it.
    await expect.poll(() => t.logs.filter((line) => / GET \/(auth\/me|sso\/silent)/.test(line))).toHaveLength(2);
    const lines = t.logs.filter((line) => / GET \/(auth\/me|sso\/silent)/.test(line));
    expect(lines[0]).toMatch(/^\d\d:\d\d:\d\d GET \/auth\/me 200 \d+(\.\d)? ms$/);
    expect(lines[1]).toMatch(/^\d\d:\d\d:\d\d GET \/sso\/silent\?return=%2F&token=\[redacted\] 302 \d+(\.\d)? ms$/);
    expect(lines.join('\n')).not.toContain('secret-value');
  });

  it('writes one line for an event stream that opened, which gets no other answer', async () => {
    const token = await t.signIn(PRIYA);
    const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(token)}`);
    await new Promise((resolve, reject) => socket.once('open', resolve).once('error', reject));
    socket.terminate();
    await expect.poll(() => t.logs.filter((line) => line.includes(' GET /ws/chat'))).toEqual([
      expect.stringMatching(/^\d\d:\d\d:\d\d GET \/ws\/chat\?token=\[redacted\] 101 \d+(\.\d)? ms$/),
    ]);
  });

  it('names the stand-in’s own port on the lines of its requests', async () => {
    const port = new URL(t.server.webUrl).port;
    await fetch(`${t.server.webUrl}/register`);
    await expect.poll(() => t.logs.filter((line) => line.includes('/register'))).toEqual([
      expect.stringMatching(new RegExp(`^\\d\\d:\\d\\d:\\d\\d \\[:${port}\\] GET /register 200 \\d+(\\.\\d)? ms$`)),
    ]);
  });

  it('stays silent when the server runs quietly', async () => {
    const quiet = await startTestServer();
    try {
      await quiet.call('GET', '/auth/me');
      expect(quiet.logs).toEqual([]);
    } finally {
      await quiet.close();
    }
  });
});
