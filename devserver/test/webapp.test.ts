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

  it.each([
    ['a configured client origin', 'http://localhost:5173/', true],
    ['the desktop client origin', 'zelvo://app/', true],
    ['another program’s local port', 'http://localhost:8080/', false],
    ['another program on 127.0.0.1', 'http://127.0.0.1:9999/catch', false],
  ])('hands tokens silently and after the code form to %s: %s', async (_label, returnTo, handed) => {
    const { location: afterForm, cookie } = await signInThroughPages(returnTo);
    const silent = await fetch(`${t.server.webUrl}/sso/silent?return=${encodeURIComponent(returnTo)}`, {
      redirect: 'manual',
      headers: { cookie: cookie.split(';')[0]! },
    });
    for (const location of [afterForm, silent.headers.get('location')!]) {
      expect(location.startsWith(returnTo)).toBe(true);
      expect(new URL(location).searchParams.has('token')).toBe(handed);
    }
  });

  it('lets the code form’s redirect reach the return address and nothing else', async () => {
    t.clock.advance(REQUEST_WINDOW_MS);
    const page = await fetch(`${t.server.webUrl}/login/code`, form({ email: PRIYA, return: 'http://localhost:5173/library' }));
    const policy = page.headers.get('content-security-policy') ?? '';
    expect(policy.split('; ').find((directive) => directive.startsWith('form-action'))).toBe("form-action 'self' http://localhost:5173");
  });

  it('escapes what it echoes into its pages', async () => {
    const page = await fetch(`${t.server.webUrl}/login/code`, form({ email: '"><script>x</script>@lumen.example', return: '' }));
    const html = await page.text();
    expect(html).not.toContain('<script>x</script>');
    expect(page.headers.get('content-security-policy')).toContain("default-src 'none'");
  });
});

/** The return address the sign-in page carries through its forms, for a visit coming from `referer`. */
async function carriedReturn(base: string, referer?: string): Promise<string> {
  const html = await (await fetch(`${base}/login`, { headers: referer ? { referer } : {} })).text();
  const match = /name="return" value="([^"]*)"/.exec(html);
  if (!match) throw new Error('the sign-in page carries no return address');
  return match[1]!.replace(/&amp;/g, '&');
}

describe('the stand-in’s look', () => {
  const mark = fs.readFileSync(path.resolve(import.meta.dirname, '../../documents/art/mark.svg'), 'utf8');
  const markPath = /<path[^>]*\sd="([^"]+)"/.exec(mark)![1]!;

  it.each(['/login', '/register', '/login?return=%2F'])('%s shows the product mark in a card on the theme’s colours', async (route) => {
    const html = await (await fetch(`${t.server.webUrl}${route}`)).text();
    // The mark itself, inlined from the artwork the client's logos are made from.
    expect(html).toContain(`d="${markPath}"`);
    expect(html).toMatch(/<main>[\s\S]*<h1>/);
    // Sapphire Glass, the client's default theme: its page gradient and its accent.
    expect(html).toContain('linear-gradient(135deg,#dbeafe 0%,#e0e7ff 50%,#ede9fe 100%)');
    expect(html).toContain('background:#2563eb');
  });
});

describe('a sign-in that names no return address', () => {
  it.each([
    ['a page of an allowed client origin', 'http://localhost:5173/library?view=grid', 'http://localhost:5173/'],
    ['a foreign page', 'https://evil.example/phish', 'client'],
    ['no page at all', undefined, 'client'],
    ['the stand-in’s own page', 'self', 'client'],
    ['an unparsable address', 'not a url', 'client'],
  ])('coming from %s, goes back to the client it names or the configured one', async (_label, from, expected) => {
    const referer = from === 'self' ? `${t.server.webUrl}/register` : from;
    const returnTo = await carriedReturn(t.server.webUrl, referer);
    const { status, location } = await signInThroughPages(returnTo);
    expect(status).toBe(303);
    const target = new URL(location);
    expect(`${target.origin}${target.pathname}`).toBe(expected === 'client' ? `${t.server.url}/` : expected);
    expect((await t.call('GET', '/auth/me', { token: target.searchParams.get('token')! })).status).toBe(200);
  });

  it('goes to a configured client address, which its forms accept as a return address', async () => {
    const configured = await startTestServer({ webPort: 0, clientUrl: 'https://chat.lumen.example/app/' });
    try {
      const returnTo = await carriedReturn(configured.server.webUrl, 'https://evil.example/');
      expect(returnTo).toBe('https://chat.lumen.example/app/');
      await fetch(`${configured.server.webUrl}/login/code`, form({ email: PRIYA, return: returnTo }));
      const code = (await configured.call('GET', `/test/sign-in-code?email=${PRIYA}`)).body.code;
      const answer = await fetch(`${configured.server.webUrl}/login/verify`, form({ email: PRIYA, code, return: returnTo }));
      const target = new URL(answer.headers.get('location') ?? '');
      expect(`${target.origin}${target.pathname}`).toBe('https://chat.lumen.example/app/');
      expect(target.searchParams.has('token')).toBe(true);
    } finally {
      await configured.close();
    }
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

  it('leaves /login to the client while the stand-in has its own port, and keeps the rest of the stand-in', async () => {
    const page = async (base: string, route: string) => (await fetch(`${base}${route}`, { redirect: 'manual' })).text();
    expect(await page(t.server.url, '/login')).toBe('<!doctype html><title>client</title>');
    expect(await page(t.server.url, '/login?return=%2Flibrary')).toBe('<!doctype html><title>client</title>');
    expect(await page(t.server.webUrl, '/login')).toContain('<h1>Sign in to Zelvo</h1>');
    expect(await page(t.server.url, '/register')).toContain('<h1>Create an account</h1>');

    const apiOnly = await startTestServer({ clientDir });
    try {
      expect(await page(apiOnly.server.url, '/login')).toContain('<h1>Sign in to Zelvo</h1>');
    } finally {
      await apiOnly.close();
    }
  });

  it('keeps JSON answers for the chat server’s own paths', async () => {
    const token = await t.signIn(PRIYA);
    const unknown = await t.call('GET', '/api/not-a-route', { token });
    const unsigned = await t.call('GET', '/api/not-a-route');
    expect([unknown.status, unknown.body, unsigned.status, typeof unsigned.body.error]).toEqual([404, { error: 'Not found.' }, 401, 'string']);
    expect((await fetch(`${t.server.url}/register`)).headers.get('content-type')).toContain('text/html');
  });
});
