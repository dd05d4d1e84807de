import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { logSafe, redactUrl, requestLine } from '../src/http/requestLog.js';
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

describe('what reaches the log', () => {
  it.each([
    ['/ws/chat?token=abc.def', '/ws/chat?token=[redacted]'],
    ['/ws/chat?%74oken=abc.def', '/ws/chat?%74oken=[redacted]'],
    ['/ws/chat?TOKEN=abc', '/ws/chat?TOKEN=[redacted]'],
    ['/x?a=1&to%6Ben=abc&b=2', '/x?a=1&to%6Ben=[redacted]&b=2'],
    ['/x?token', '/x?token=[redacted]'],
    ['/api/chat/push/subscribe?endpoint=https%3A%2F%2Fpush.example%2Fsecret', '/api/chat/push/subscribe?endpoint=[redacted]'],
    ['/x?tokens=abc&return=%2F', '/x?tokens=abc&return=%2F'],
    ['/x', '/x'],
  ])('%s is logged as %s', (url, logged) => {
    expect(redactUrl(url)).toBe(logged);
  });

  it.each([
    ['Sign-in code for a\x1b]0;pwned\x07\x1b[2Jb@x.example: 123456', 'Sign-in code for a\\x1b]0;pwned\\x07\\x1b[2Jb@x.example: 123456'],
    ['line one\r\nline two', 'line one\\x0d\\x0aline two'],
    ['evil\u202etxt.exe \u2028 next', 'evil\\u{202e}txt.exe \\u{2028} next'],
    ['Priya’s “Open in Projects” 🎉', 'Priya’s “Open in Projects” 🎉'],
  ])('writes %j as %j', (line, written) => {
    expect(logSafe(line)).toBe(written);
  });

  it.each([
    ['an escape sequence', 'a\u001b[2Jb@lumen.example'],
    ['a bell', 'a\u0007@lumen.example'],
    ['a right-to-left override', 'moc.nemul@\u202eaya'],
    ['a line separator', 'a\u2028b@lumen.example'],
  ])('refuses an address with %s, and logs nothing of it', async (_label, address) => {
    const before = t.logs.length;
    const answer = await t.call('POST', '/auth/otp/request', { body: { email: address } });
    expect([answer.status, answer.body.error]).toEqual([400, 'email must be an e-mail address.']);
    const form = await fetch(`${t.server.webUrl}/login/code`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ email: address }).toString(),
    });
    expect(form.status).toBe(400);
    await expect.poll(() => t.logs.length).toBeGreaterThanOrEqual(before + 2);
    expect(t.logs.slice(before).filter((line) => /[\p{Cc}\u202e\u2028]/u.test(line))).toEqual([]);
  });

  it.each([
    ['a token under another spelling of its name', (token: string) => `%74oken=${token}`],
    ['two tokens', (token: string) => `token=${token}&token=${token}`],
  ])('refuses an event stream opened with %s, and keeps the token out of the log', async (_label, query) => {
    const token = await t.signIn(PRIYA);
    const status = await new Promise<number>((resolve) => {
      const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?${query(token)}`);
      socket.on('unexpected-response', (_request, response) => resolve(response.statusCode ?? 0));
      socket.on('open', () => {
        socket.terminate();
        resolve(101);
      });
    });
    expect(status).toBe(401);
    await expect.poll(() => t.logs.some((line) => line.includes(' GET /ws/chat?') && line.includes(' 401 '))).toBe(true);
    expect(t.logs.join('\n')).not.toContain(token);
  });
});
