import { SignJWT, decodeJwt } from 'jose';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CODE_LIFETIME_MS, MAX_ATTEMPTS, MAX_REQUESTS_PER_WINDOW, REQUEST_WINDOW_MS } from '../src/auth/otp.js';
import { TOKEN_LIFETIME_SECONDS } from '../src/auth/tokens.js';
import { guardedRoutes } from './support/routes.js';
import { AARON, DIEGO, EMMA, HANA, MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer();
});
afterAll(() => t.close());

const GUARDED = guardedRoutes({}).filter(([, , rule]) => rule !== 'anyone');

async function codeFor(email: string): Promise<string> {
  return (await t.call('GET', `/test/sign-in-code?email=${encodeURIComponent(email)}`)).body.code;
}

describe('sign-in with an e-mailed code', () => {
  it('logs the code, verifies it once, and returns a token with iat and exp', async () => {
    const requested = await t.call('POST', '/auth/otp/request', { body: { email: `  ${MARCUS.toUpperCase()} ` } });
    expect(requested.status).toBe(200);
    const code = await codeFor(MARCUS);
    expect(code).toMatch(/^\d{6}$/);
    expect(t.logs).toContain(`Sign-in code for ${MARCUS}: ${code}`);

    const verified = await t.call('POST', '/auth/otp/verify', { body: { email: MARCUS, otp: ` ${code} ` } });
    expect(verified.status).toBe(200);
    const claims = decodeJwt(verified.body.token);
    expect(claims.iat).toBe(Math.floor(t.clock.now() / 1000));
    expect(claims.exp).toBe(claims.iat! + TOKEN_LIFETIME_SECONDS);
    expect(verified.body.user.email).toBe(MARCUS);

    const reused = await t.call('POST', '/auth/otp/verify', { body: { email: MARCUS, otp: code } });
    expect(reused.status).toBe(400);
    expect(reused.body.error).toMatch(/expired/);
  });

  it('refuses a code after ten minutes', async () => {
    await t.call('POST', '/auth/otp/request', { body: { email: HANA } });
    const code = await codeFor(HANA);
    t.clock.advance(CODE_LIFETIME_MS);
    const late = await t.call('POST', '/auth/otp/verify', { body: { email: HANA, otp: code } });
    expect(late.status).toBe(400);
    expect(late.body.error).toBe('That code has expired. Request a new one.');
  });

  it('stops accepting even the right code after too many wrong ones', async () => {
    await t.call('POST', '/auth/otp/request', { body: { email: DIEGO } });
    const code = await codeFor(DIEGO);
    const wrong = code === '000000' ? '111111' : '000000';
    for (let attempt = 0; attempt < MAX_ATTEMPTS; attempt++) {
      const answer = await t.call('POST', '/auth/otp/verify', { body: { email: DIEGO, otp: wrong } });
      expect(answer.status).toBe(400);
    }
    const blocked = await t.call('POST', '/auth/otp/verify', { body: { email: DIEGO, otp: code } });
    expect(blocked.status).toBe(429);
    // A new code starts a new count.
    await t.call('POST', '/auth/otp/request', { body: { email: DIEGO } });
    const fresh = await t.call('POST', '/auth/otp/verify', { body: { email: DIEGO, otp: await codeFor(DIEGO) } });
    expect(fresh.status).toBe(200);
  });

  it('limits code requests per address and allows them again after the window', async () => {
    for (let n = 0; n < MAX_REQUESTS_PER_WINDOW; n++) {
      expect((await t.call('POST', '/auth/otp/request', { body: { email: EMMA } })).status).toBe(200);
    }
    const refused = await t.call('POST', '/auth/otp/request', { body: { email: EMMA } });
    expect(refused.status).toBe(429);
    expect(refused.body.error).toMatch(/Too many codes/);
    // Other addresses are not affected.
    expect((await t.call('POST', '/auth/otp/request', { body: { email: AARON } })).status).toBe(200);
    t.clock.advance(REQUEST_WINDOW_MS);
    expect((await t.call('POST', '/auth/otp/request', { body: { email: EMMA } })).status).toBe(200);
  });

  it('answers an unknown address like a known one, limits included, but sends no code', async () => {
    const answers: number[] = [];
    for (let n = 0; n <= MAX_REQUESTS_PER_WINDOW; n++) {
      answers.push((await t.call('POST', '/auth/otp/request', { body: { email: 'nobody@lumen.example' } })).status);
    }
    expect(answers).toEqual([...Array(MAX_REQUESTS_PER_WINDOW).fill(200), 429]);
    expect((await t.call('GET', '/test/sign-in-code?email=nobody%40lumen.example')).status).toBe(400);
    expect(t.logs.some((line) => line.startsWith('Sign-in code for nobody@'))).toBe(false);
  });

  it.each([
    [{ email: 'not-an-address' }, /email must be an e-mail address/],
    [{}, /email is required/],
  ])('refuses a code request with %j', async (body, message) => {
    const answer = await t.call('POST', '/auth/otp/request', { body });
    expect(answer.status).toBe(400);
    expect(answer.body.error).toMatch(message);
  });
});

describe('session tokens', () => {
  it('refreshes into a new working token and stops a logged-out token everywhere', async () => {
    const token = await t.signIn(PRIYA);
    t.clock.advance(1000);
    const refreshed = await t.call('POST', '/auth/refresh', { token });
    expect(refreshed.status).toBe(200);
    expect(refreshed.body.token).not.toBe(token);
    expect((await t.call('GET', '/auth/me', { token: refreshed.body.token })).status).toBe(200);

    expect((await t.call('POST', '/auth/logout', { token: refreshed.body.token })).status).toBe(200);
    expect((await t.call('GET', '/auth/me', { token: refreshed.body.token })).status).toBe(401);
    expect((await t.call('GET', '/api/chat/channels', { token: refreshed.body.token })).status).toBe(401);
    // Only that token: the earlier one still works.
    expect((await t.call('GET', '/auth/me', { token })).status).toBe(200);
  });

  it('refuses missing, malformed, forged, tampered, expired and revoked tokens', async () => {
    const valid = await t.signIn(AARON);
    const [header, payload, signature] = valid.split('.');
    const claims = decodeJwt(valid);
    const tampered = `${header}.${Buffer.from(JSON.stringify({ ...claims, sub: t.userId(PRIYA) })).toString('base64url')}.${signature}`;
    const forged = await new SignJWT({})
      .setProtectedHeader({ alg: 'HS256' })
      .setSubject(claims.sub!)
      .setJti('forged')
      .setIssuedAt()
      .setExpirationTime('1h')
      .sign(new TextEncoder().encode('a key that is not the server key at all'));
    const unsigned = `${Buffer.from('{"alg":"none"}').toString('base64url')}.${payload}.`;
    const revoked = await t.call('POST', '/auth/otp/request', { body: { email: MARCUS } }).then(async () => {
      const answer = await t.call('POST', '/auth/otp/verify', { body: { email: MARCUS, otp: await codeFor(MARCUS) } });
      await t.call('POST', '/auth/logout', { token: answer.body.token });
      return answer.body.token as string;
    });
    const cases: [string, Record<string, string>][] = [
      ['missing', {}],
      ['not a bearer header', { authorization: valid }],
      ['garbage', { authorization: 'Bearer abc.def.ghi' }],
      ['forged', { authorization: `Bearer ${forged}` }],
      ['tampered', { authorization: `Bearer ${tampered}` }],
      ['unsigned', { authorization: `Bearer ${unsigned}` }],
      ['revoked', { authorization: `Bearer ${revoked}` }],
    ];
    for (const [label, headers] of cases) {
      const answer = await t.call('GET', '/api/chat/channels', { headers });
      expect([label, answer.status, typeof answer.body.error]).toEqual([label, 401, 'string']);
    }
  });

  it('refuses a token once it has expired', async () => {
    const token = await t.signIn(HANA);
    expect((await t.call('GET', '/api/monitor/policy', { token })).status).toBe(200);
    t.clock.advance(TOKEN_LIFETIME_SECONDS * 1000 + 1000);
    expect((await t.call('GET', '/api/monitor/policy', { token })).status).toBe(401);
    expect((await t.call('POST', '/auth/refresh', { token })).status).toBe(401);
  });

  it.each(['/%61pi/chat/channels', '/auth/%6De', '/api//chat/channels', '/api/chat/channels/'])(
    'guards %s, another spelling of a guarded address',
    async (route) => {
      const answer = await t.call('GET', route);
      expect(answer.status).toBe(401);
    },
  );

  it.each(GUARDED)('%s %s answers 401 without a token', async (method, route) => {
    const answer = await t.call(method, route, { body: method === 'GET' || method === 'DELETE' ? undefined : {} });
    expect(answer.status).toBe(401);
    expect(answer.body.error).toEqual(expect.any(String));
  });
});

describe('the signed-in user record', () => {
  it('carries every member the client reads', async () => {
    const token = await t.signIn(PRIYA);
    const me = await t.call('GET', '/auth/me', { token });
    expect(me.body).toEqual({
      id: t.userId(PRIYA),
      email: PRIYA,
      fullName: 'Priya Nair',
      avatarUrl: null,
      role: 'USER',
      modules: expect.arrayContaining(['TEAM_CHAT']),
      toursSeen: [],
      chatSound: null,
      chatSoundVolume: null,
      companyName: 'Lumen Works',
    });
  });

  it('records tours once each and stores the chat sound', async () => {
    const token = await t.signIn(PRIYA);
    await t.call('POST', '/auth/me/tours/team-chat/complete', { token, body: {} });
    const again = await t.call('POST', '/auth/me/tours/team-chat/complete', { token, body: {} });
    const page = await t.call('POST', '/auth/me/tours/chat-page/complete', { token, body: {} });
    expect(again.body).toEqual({ toursSeen: ['team-chat'] });
    expect(page.body).toEqual({ toursSeen: ['team-chat', 'chat-page'] });

    const sound = await t.call('PUT', '/auth/me/chat-sound', { token, body: { sound: 'glass', volume: 0.35 } });
    expect(sound.status).toBe(200);
    const me = await t.call('GET', '/auth/me', { token });
    expect([me.body.toursSeen, me.body.chatSound, me.body.chatSoundVolume]).toEqual([['team-chat', 'chat-page'], 'glass', 0.35]);
  });

  it('uploads and removes the profile photo', async () => {
    const token = await t.signIn(HANA);
    const png = Buffer.from('89504e470d0a1a0a', 'hex');
    const uploaded = await t.upload('/auth/me/avatar', token, { name: 'me.png', type: 'image/png', bytes: png });
    expect(uploaded.status).toBe(200);
    expect(uploaded.body.avatarUrl).toMatch(/\/files\/[a-f0-9]{32}\.png$/);
    const picture = await fetch(uploaded.body.avatarUrl);
    expect(Buffer.from(await picture.arrayBuffer())).toEqual(png);

    expect((await t.call('DELETE', '/auth/me/avatar', { token })).body).toEqual({ avatarUrl: null });
    expect((await t.call('GET', '/auth/me', { token })).body.avatarUrl).toBeNull();
    expect((await fetch(uploaded.body.avatarUrl)).status).toBe(404);
  });
});

describe('test-only endpoint', () => {
  it('does not exist without the test flag', async () => {
    const plain = await startTestServer({ testMode: false });
    try {
      await plain.call('POST', '/auth/otp/request', { body: { email: PRIYA } });
      expect((await plain.call('GET', `/test/sign-in-code?email=${PRIYA}`)).status).toBe(404);
      expect(plain.logs.some((line) => line.startsWith(`Sign-in code for ${PRIYA}: `))).toBe(true);
    } finally {
      await plain.close();
    }
  });
});
