import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { REQUEST_WINDOW_MS } from '../src/auth/otp.js';
import { PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
const clientDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-client-'));
beforeAll(async () => {
  fs.writeFileSync(path.join(clientDir, 'index.html'), '<!doctype html><title>client</title>');
  fs.writeFileSync(path.join(clientDir, 'app.js'), 'console.log(1)');
  t = await startTestServer({ webPort: 0, clientDir });
});
afterAll(async () => {
  await t.close();
  fs.rmSync(clientDir, { recursive: true, force: true });
});

const form = (fields: Record<string, string>) => ({
  method: 'POST',
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
  redirect: 'manual' as const,
});

/** Signs in through the stand-in's pages and returns the redirect and the session cookie. */
async function signInThroughPages(returnTo: string, base = t.server.webUrl) {
  t.clock.advance(REQUEST_WINDOW_MS); // stay clear of the per-address code limit
  await fetch(`${base}/login/code`, form({ email: PRIYA, return: returnTo }));
  const code = (await t.call('GET', `/test/sign-in-code?email=${PRIYA}`)).body.code;
  const answer = await fetch(`${base}/login/verify`, form({ email: PRIYA, code, return: returnTo }));
  return { status: answer.status, location: answer.headers.get('location') ?? '', cookie: answer.headers.get('set-cookie') ?? '' };
}

describe('company web application stand-in', () => {
  it('signs in with an e-mailed code and hands a working token back to the page', async () => {
    const { status, location, cookie } = await signInThroughPages('http://localhost:5173/library?x=1');
    expect(status).toBe(303);
    const target = new URL(location);
    expect(`${target.origin}${target.pathname}`).toBe('http://localhost:5173/library');
    expect(target.searchParams.get('x')).toBe('1');
    expect((await t.call('GET', '/auth/me', { token: target.searchParams.get('token')! })).body.email).toBe(PRIYA);
    expect(cookie).toMatch(/HttpOnly/);
    expect(cookie).toMatch(/SameSite=Lax/);
  });

  it.each([
    ['a foreign host', 'https://evil.example/steal', false],
    ['our origin as the prefix of another host', 'http://localhost.evil.example/', false],
    ['a protocol-relative address', '//evil.example/', false],
    ['a script address', 'javascript:alert(1)', false],
    ['a local web-mode page', 'http://localhost:5173/', true],
    ['the desktop client origin', 'zelvo://app/', true],
  ])('after sign-in, a return address that is %s is followed: %s', async (_label, returnTo, followed) => {
    const { location } = await signInThroughPages(returnTo);
    const target = new URL(location);
    if (followed) expect(location.startsWith(returnTo.replace(/\/$/, ''))).toBe(true);
    else expect(target.origin).toBe(t.server.webUrl);
  });

  it('silent SSO returns a token only to a browser with a web session', async () => {
    const returnTo = encodeURIComponent('http://localhost:5173/');
    const anonymous = await fetch(`${t.server.webUrl}/sso/silent?return=${returnTo}`, { redirect: 'manual' });
    expect(anonymous.headers.get('location')).toBe('http://localhost:5173/');

    const { cookie } = await signInThroughPages('http://localhost:5173/');
    const session = cookie.split(';')[0]!;
    const known = await fetch(`${t.server.webUrl}/sso/silent?return=${returnTo}`, { redirect: 'manual', headers: { cookie: session } });
    const token = new URL(known.headers.get('location')!).searchParams.get('token');
    expect((await t.call('GET', '/auth/me', { token: token! })).status).toBe(200);
  });

  it('escapes what it echoes into its pages', async () => {
    const page = await fetch(`${t.server.webUrl}/login/code`, form({ email: '"><script>x</script>@lumen.example', return: '' }));
    const html = await page.text();
    expect(html).not.toContain('<script>x</script>');
    expect(page.headers.get('content-security-policy')).toContain("default-src 'none'");
  });
});

describe('the stand-in on the API port', () => {
  it('signs in and returns to the client served from the same port', async () => {
    const { status, location } = await signInThroughPages('/library', t.server.url);
    expect(status).toBe(303);
    const target = new URL(location);
    expect(`${target.origin}${target.pathname}`).toBe(`${t.server.url}/library`);
    expect((await t.call('GET', '/auth/me', { token: target.searchParams.get('token')! })).status).toBe(200);
  });

  it.each([
    ['/library', 'text/html; charset=utf-8', '<!doctype html><title>client</title>'],
    ['/app.js', 'text/javascript; charset=utf-8', 'console.log(1)'],
    ['/../../../../etc/passwd', 'text/html; charset=utf-8', '<!doctype html><title>client</title>'],
    ['/%2e%2e/%2e%2e/%2e%2e/etc/hostname', 'text/html; charset=utf-8', '<!doctype html><title>client</title>'],
  ])('serves the built client for %s with the single-page fallback', async (route, type, text) => {
    // A raw request, so the path reaches the server exactly as written.
    const answer = await new Promise<{ status: number; type: string; text: string }>((resolve, reject) => {
      const { port } = new URL(t.server.url);
      http
        .get({ host: 'localhost', port, path: route }, (response) => {
          let body = '';
          response.on('data', (chunk: Buffer) => (body += chunk));
          response.on('end', () => resolve({ status: response.statusCode!, type: String(response.headers['content-type']), text: body }));
        })
        .on('error', reject);
    });
    expect(answer).toEqual({ status: 200, type, text });
  });

  it('keeps JSON answers for the chat server’s own paths', async () => {
    const token = await t.signIn(PRIYA);
    const unknown = await t.call('GET', '/api/not-a-route', { token });
    const unsigned = await t.call('GET', '/api/not-a-route');
    expect([unknown.status, unknown.body, unsigned.status, typeof unsigned.body.error]).toEqual([404, { error: 'Not found.' }, 401, 'string']);
    expect((await fetch(`${t.server.url}/register`)).headers.get('content-type')).toContain('text/html');
  });
});
