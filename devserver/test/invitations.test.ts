import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AARON, DANA, EMMA, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

let t: TestServer;
let aaron: string;
let dana: string;
beforeAll(async () => {
  t = await startTestServer();
  [aaron, dana] = [await t.signIn(AARON), await t.signIn(DANA)];
});
afterAll(() => t.close());

const invite = (token: string, email: string, role = 'USER') => t.call('POST', '/api/company/invites', { token, body: { email, role } });
const pending = async (token: string) => ((await t.call('GET', '/api/company/invites', { token })).body.data as Json[]).map((i) => `${i.email} ${i.role}`);

/** Requests a code and signs in with it; the raw answer, so refusals can be read. */
async function signInAnswer(email: string) {
  await t.call('POST', '/auth/otp/request', { body: { email } });
  const code = (await t.call('GET', `/test/sign-in-code?email=${encodeURIComponent(email)}`)).body.code;
  return t.call('POST', '/auth/otp/verify', { body: { email, otp: code } });
}

describe('invitations across companies', () => {
  it('keeps one pending invitation per company and address, the newest', async () => {
    await invite(aaron, 'twice@new.example', 'USER');
    await invite(aaron, 'twice@new.example', 'SALES_REP');
    expect((await pending(aaron)).filter((line) => line.startsWith('twice@'))).toEqual(['twice@new.example SALES_REP']);
  });

  it('joins no company when two have invited the address, says so, and joins the one left once the other withdraws', async () => {
    await invite(aaron, 'wanted@new.example', 'PROJECT_MANAGER');
    expect((await invite(dana, 'wanted@new.example', 'USER')).status).toBe(201);

    const refused = await signInAnswer('wanted@new.example');
    expect([refused.status, refused.body.error]).toEqual([
      409,
      'Invitations from Birch Analytics and Lumen Works are waiting for this address, so you haven’t joined any. ' +
        'Ask the company you don’t mean to join to withdraw its invitation, then sign in again.',
    ]);
    expect(t.server.ctx.db.prepare("SELECT COUNT(*) AS n FROM users WHERE email = 'wanted@new.example'").get()).toEqual({ n: 0 });
    expect(await pending(aaron)).toContain('wanted@new.example PROJECT_MANAGER');
    expect(await pending(dana)).toContain('wanted@new.example USER');

    const danas = ((await t.call('GET', '/api/company/invites', { token: dana })).body.data as Json[]).find((i) => i.email === 'wanted@new.example');
    await t.call('DELETE', `/api/company/invites/${danas.id}`, { token: dana });
    const joined = await signInAnswer('wanted@new.example');
    expect([joined.status, joined.body.user.companyName, joined.body.user.role]).toEqual([200, 'Lumen Works', 'PROJECT_MANAGER']);
    expect(await pending(aaron)).not.toContain('wanted@new.example PROJECT_MANAGER');
  });

  it('answers an invitation for an address with an account elsewhere like any other, and moves nobody', async () => {
    const elsewhere = await invite(dana, PRIYA, 'COMPANY_ADMIN');
    const fresh = await invite(dana, 'fresh@new.example', 'COMPANY_ADMIN');
    expect([elsewhere.status, Object.keys(elsewhere.body.data).sort()]).toEqual([fresh.status, Object.keys(fresh.body.data).sort()]);
    const priya = await signInAnswer(PRIYA);
    expect([priya.body.user.id, priya.body.user.companyName, priya.body.user.role]).toEqual([t.userId(PRIYA), 'Lumen Works', 'USER']);
  });

  it('still refuses to invite a member of the inviting company', async () => {
    const answer = await invite(aaron, PRIYA);
    expect([answer.status, answer.body.error]).toEqual([409, 'That person is already in your company.']);
  });
});

describe('a removed member invited back', () => {
  it('gets a fresh membership, and their old messages keep their author', async () => {
    const emma = await t.signIn(EMMA);
    const oldId = t.userId(EMMA);
    const general = ((await t.call('GET', '/api/chat/channels', { token: emma })).body.data as Json[]).find((c) => c.name === 'General');
    const said = (await t.call('POST', `/api/chat/channels/${general.id}/messages`, { token: emma, body: { body: 'see you all' } })).body.data;
    await t.call('POST', `/api/company/members/${oldId}/remove`, { token: aaron, body: {} });

    const again = await invite(aaron, EMMA, 'SALES_REP');
    expect(again.status).toBe(201);
    const back = await signInAnswer(EMMA);
    expect(back.status).toBe(200);
    expect(back.body.user.id).not.toBe(oldId);
    expect([back.body.user.role, back.body.user.fullName]).toEqual(['SALES_REP', 'Emma']);
    const newToken = back.body.token as string;
    expect(((await t.call('GET', '/api/chat/channels', { token: newToken })).body.data as Json[]).map((c) => c.name)).not.toContain('General');

    const history = (await t.call('GET', `/api/chat/channels/${general.id}/messages`, { token: aaron })).body.data as Json[];
    expect(history.find((m) => m.id === said.id).author).toEqual({ id: oldId, fullName: 'Emma Novak', avatarUrl: null });
    const members = ((await t.call('GET', '/api/company/members', { token: aaron })).body.data as Json[]).filter((m) => m.email === EMMA);
    expect(members.map((m) => m.id)).toEqual([back.body.user.id]);
    expect((await t.call('GET', '/auth/me', { token: emma })).status).toBe(401);
  });
});
