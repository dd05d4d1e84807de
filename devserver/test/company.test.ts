import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AARON, DANA, DIEGO, EMMA, HANA, MARCUS, PRIYA, SOFIA, startTestServer, type TestServer, type Json } from './support/server.js';

let t: TestServer;
let aaron: string;
let sofia: string;

beforeAll(async () => {
  t = await startTestServer();
  [aaron, sofia] = [await t.signIn(AARON), await t.signIn(SOFIA)];
});
afterAll(() => t.close());

const DAY = 24 * 60 * 60 * 1000;
const members = async (token = aaron) => (await t.call('GET', '/api/company/members', { token })).body.data as Json[];

describe('who may manage the company', () => {
  it.each([
    ['GET', '/api/company/members'],
    ['GET', '/api/company/invites'],
    ['GET', '/api/company/module-access'],
    ['POST', '/api/company/invites'],
  ])('refuses %s %s to an ordinary member with 403', async (method, route) => {
    const priya = await t.signIn(PRIYA);
    const answer = await t.call(method, route, { token: priya, body: method === 'POST' ? { email: 'x@lumen.example', role: 'USER' } : undefined });
    expect([answer.status, answer.body.error]).toEqual([403, 'Only company admins can manage the company.']);
  });

  it('lists members with the fields the admin page reads', async () => {
    const list = await members(sofia);
    expect(list.find((m) => m.email === MARCUS)).toEqual({
      id: t.userId(MARCUS),
      fullName: 'Marcus Lee',
      email: MARCUS,
      role: 'PROJECT_MANAGER',
      createdAt: expect.any(String),
      scheduledRemovalAt: null,
    });
    expect(list.map((m) => m.email)).not.toContain(DANA);
  });

  it('never changes or removes a super admin, never oneself, and never grants SUPER_ADMIN', async () => {
    const superAdmin = t.userId(SOFIA);
    const attempts = [
      await t.call('PATCH', `/api/company/members/${superAdmin}/role`, { token: aaron, body: { role: 'USER' } }),
      await t.call('POST', `/api/company/members/${superAdmin}/remove`, { token: aaron, body: {} }),
      await t.call('PATCH', `/api/company/members/${t.userId(AARON)}/role`, { token: aaron, body: { role: 'USER' } }),
      await t.call('PATCH', `/api/company/members/${t.userId(PRIYA)}/role`, { token: aaron, body: { role: 'SUPER_ADMIN' } }),
      await t.call('PATCH', `/api/company/members/${t.userId(DANA)}/role`, { token: aaron, body: { role: 'USER' } }),
    ];
    expect(attempts.map((a) => a.status)).toEqual([403, 403, 403, 400, 404]);
    expect(attempts[0]!.body.error).toBe('A super admin can’t be changed or removed.');
    expect((await members()).find((m) => m.email === SOFIA).role).toBe('SUPER_ADMIN');
  });

  it('changes a role and the member’s modules follow', async () => {
    const diego = await t.signIn(DIEGO);
    expect((await t.call('GET', '/auth/me', { token: diego })).body.modules).toEqual(['TEAM_CHAT', 'CRM', 'SALES', 'SCRUM']);
    const changed = await t.call('PATCH', `/api/company/members/${t.userId(DIEGO)}/role`, { token: aaron, body: { role: 'OJT_TRAINEE' } });
    expect(changed.body.data.role).toBe('OJT_TRAINEE');
    const me = (await t.call('GET', '/auth/me', { token: diego })).body;
    expect([me.role, me.modules]).toEqual(['OJT_TRAINEE', ['PROJECTS']]);
  });
});

describe('removing members', () => {
  it('removes at once: the member leaves the list and their token stops working', async () => {
    const emma = await t.signIn(EMMA);
    const removed = await t.call('POST', `/api/company/members/${t.userId(EMMA)}/remove`, { token: aaron, body: {} });
    expect(removed.body.data).toEqual({ removed: true });
    expect((await members()).map((m) => m.email)).not.toContain(EMMA);
    expect((await t.call('GET', '/auth/me', { token: emma })).status).toBe(401);
    expect((await t.call('POST', '/auth/otp/request', { body: { email: EMMA } })).status).toBe(200);
    expect((await t.call('GET', `/test/sign-in-code?email=${EMMA}`)).status).toBe(400);
  });

  it('schedules, cancels, and carries out a removal when its date comes', async () => {
    const hana = await t.signIn(HANA);
    const date = new Date(t.clock.now() + 3 * DAY).toISOString().slice(0, 10) + 'T00:00:00.000Z';
    const scheduled = await t.call('POST', `/api/company/members/${t.userId(HANA)}/remove`, { token: aaron, body: { scheduledFor: date } });
    expect(scheduled.body.data).toEqual({ removed: false, member: expect.objectContaining({ email: HANA, scheduledRemovalAt: date }) });

    const cancelled = await t.call('POST', `/api/company/members/${t.userId(HANA)}/cancel-removal`, { token: aaron, body: {} });
    expect(cancelled.body.data.scheduledRemovalAt).toBeNull();
    const again = await t.call('POST', `/api/company/members/${t.userId(HANA)}/cancel-removal`, { token: aaron, body: {} });
    expect(again.status).toBe(409);

    await t.call('POST', `/api/company/members/${t.userId(HANA)}/remove`, { token: aaron, body: { scheduledFor: date } });
    t.clock.advance(2 * DAY);
    expect((await t.call('GET', '/auth/me', { token: hana })).status).toBe(200);
    t.clock.advance(2 * DAY);
    expect((await t.call('GET', '/auth/me', { token: hana })).status).toBe(401);
    expect((await members()).map((m) => m.email)).not.toContain(HANA);
  });

  it('carries out a removal that has come due at a colleague’s next request', async () => {
    const leaving = 'leaving@lumen.example';
    await t.call('POST', '/api/company/invites', { token: aaron, body: { email: leaving, role: 'USER' } });
    await t.signIn(leaving);
    const date = new Date(t.clock.now() + 2 * DAY).toISOString().slice(0, 10) + 'T00:00:00.000Z';
    await t.call('POST', `/api/company/members/${t.userId(leaving)}/remove`, { token: aaron, body: { scheduledFor: date } });
    const removedAt = () =>
      (t.server.ctx.db.prepare('SELECT removed_at FROM users WHERE id = ?').get(t.userId(leaving)) as { removed_at: string | null }).removed_at;
    const priya = await t.signIn(PRIYA);
    expect((await t.call('GET', '/api/chat/channels', { token: priya })).status).toBe(200);
    expect(removedAt()).toBeNull();
    t.clock.advance(3 * DAY);
    expect((await t.call('GET', '/api/chat/channels', { token: priya })).status).toBe(200);
    expect(removedAt()).toBe(date);
  });

  it('refuses a removal date in the past', async () => {
    const past = new Date(t.clock.now() - DAY).toISOString();
    const answer = await t.call('POST', `/api/company/members/${t.userId(MARCUS)}/remove`, { token: aaron, body: { scheduledFor: past } });
    expect([answer.status, answer.body.error]).toEqual([400, 'scheduledFor must be in the future.']);
  });
});

describe('invites and module access', () => {
  it('invites, lists newest first, refuses existing members, and revokes', async () => {
    const created = await t.call('POST', '/api/company/invites', { token: aaron, body: { email: ' Newcomer@Lumen.example ', role: 'SALES_REP' } });
    expect(created.status).toBe(201);
    expect(created.body.data).toMatchObject({ email: 'newcomer@lumen.example', role: 'SALES_REP', expired: false });
    const list = (await t.call('GET', '/api/company/invites', { token: aaron })).body.data;
    expect(list[0].id).toBe(created.body.data.id);

    const member = await t.call('POST', '/api/company/invites', { token: aaron, body: { email: MARCUS, role: 'USER' } });
    expect([member.status, member.body.error]).toEqual([409, 'That person is already in your company.']);

    expect((await t.call('DELETE', `/api/company/invites/${created.body.data.id}`, { token: aaron })).status).toBe(200);
    expect((await t.call('DELETE', `/api/company/invites/${created.body.data.id}`, { token: aaron })).status).toBe(404);
  });

  it('lets an invited address sign in and join with the invited role', async () => {
    await t.call('POST', '/api/company/invites', { token: aaron, body: { email: 'joiner@lumen.example', role: 'HR_MANAGER' } });
    const token = await t.signIn('joiner@lumen.example');
    const me = (await t.call('GET', '/auth/me', { token })).body;
    expect([me.role, me.companyName]).toEqual(['HR_MANAGER', 'Lumen Works']);
  });

  it('saves module access changes and answers the new matrix', async () => {
    const before = (await t.call('GET', '/api/company/module-access', { token: aaron })).body.data;
    expect(before.roles[0]).toBe('USER');
    expect(before.access.USER).not.toContain('CRM');
    const saved = await t.call('PUT', '/api/company/module-access', {
      token: aaron,
      body: { access: [{ role: 'USER', module: 'CRM', allowed: true }, { role: 'USER', module: 'TEAM_CHAT', allowed: false }] },
    });
    expect(saved.body.data.access.USER).toContain('CRM');
    expect(saved.body.data.access.USER).not.toContain('TEAM_CHAT');
    const priya = await t.signIn(PRIYA);
    expect((await t.call('GET', '/auth/me', { token: priya })).body.modules).not.toContain('TEAM_CHAT');
    // Administrators always have every module.
    expect((await t.call('GET', '/auth/me', { token: aaron })).body.modules).toEqual(before.modules);

    const unknown = await t.call('PUT', '/api/company/module-access', { token: aaron, body: { access: [{ role: 'USER', module: 'WARP_DRIVE', allowed: true }] } });
    expect(unknown.status).toBe(400);
  });
});

describe('monitoring policy', () => {
  it('is read per user and switched only by an admin of the same company', async () => {
    const marcus = await t.signIn(MARCUS);
    const dana = await t.signIn(DANA);
    const policy = async () => (await t.call('GET', '/api/monitor/policy', { token: marcus })).body.data;
    expect(await policy()).toEqual({ enabled: false });
    const byMember = await t.call('PUT', `/api/monitor/policy/${t.userId(MARCUS)}`, { token: marcus, body: { enabled: true } });
    const byOtherCompany = await t.call('PUT', `/api/monitor/policy/${t.userId(MARCUS)}`, { token: dana, body: { enabled: true } });
    expect([byMember.status, byOtherCompany.status]).toEqual([403, 404]);
    expect((await t.call('PUT', `/api/monitor/policy/${t.userId(MARCUS)}`, { token: aaron, body: { enabled: true } })).status).toBe(200);
    expect(await policy()).toEqual({ enabled: true });
  });

  it.each([
    ['a company admin', AARON, SOFIA, 403, 'A super admin can’t be changed or removed.'],
    ['the super admin', SOFIA, SOFIA, 403, 'A super admin can’t be changed or removed.'],
    ['a company admin', AARON, AARON, 403, 'You can’t switch monitoring for yourself.'],
    ['the super admin', SOFIA, AARON, 200, undefined],
    ['a company admin', AARON, DIEGO, 200, undefined],
  ])('%s (%s) switching monitoring for %s answers %i', async (_label, actor, target, status, error) => {
    const token = await t.signIn(actor);
    const answer = await t.call('PUT', `/api/monitor/policy/${t.userId(target)}`, { token, body: { enabled: true } });
    expect([answer.status, answer.body.error]).toEqual([status, error]);
    const enabled = (t.server.ctx.db.prepare('SELECT monitoring_enabled FROM users WHERE email = ?').get(target) as { monitoring_enabled: number })
      .monitoring_enabled;
    expect(enabled).toBe(status === 200 ? 1 : 0);
  });

  it('accepts activity batches and refuses bodies over the size limit', async () => {
    const marcus = await t.signIn(MARCUS);
    const sample = { activeApp: 'Editor', windowTitle: 'notes.txt', idleSeconds: 3, active: true, sampledAt: '2026-03-02T09:00:00.000Z' };
    const ok = await t.call('POST', '/api/monitor/activity', { token: marcus, body: { deviceLabel: 'LAPTOP-1', indicatorShown: true, samples: [sample, { ...sample, activeApp: null }] } });
    expect(ok.body.data).toEqual({ accepted: 2 });
    const huge = await t.call('POST', '/api/monitor/activity', {
      token: marcus,
      body: { deviceLabel: 'LAPTOP-1', indicatorShown: true, samples: [{ ...sample, windowTitle: 'x'.repeat(300 * 1024) }] },
    });
    expect(huge.status).toBe(413);
    expect(huge.body.error).toEqual(expect.any(String));
  });
});
