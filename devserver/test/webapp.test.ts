import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { REQUEST_WINDOW_MS } from '../src/auth/otp.js';
import { PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer({ webPort: 0 });
});
afterAll(() => t.close());

const form = (fields: Record<string, string>) => ({
  method: 'POST',
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
  redirect: 'manual' as const,
});

/** Signs in through the stand-in's pages and returns the redirect and the session cookie. */
async function signInThroughPages(returnTo: string) {
  t.clock.advance(REQUEST_WINDOW_MS); // stay clear of the per-address code limit
  await fetch(`${t.server.webUrl}/login/code`, form({ email: PRIYA, return: returnTo }));
  const code = (await t.call('GET', `/test/sign-in-code?email=${PRIYA}`)).body.code;
  const answer = await fetch(`${t.server.webUrl}/login/verify`, form({ email: PRIYA, code, return: returnTo }));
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
