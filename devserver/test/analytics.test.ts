import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ANONYMOUS_VIEWS_PER_MINUTE } from '../src/monitor/analytics.js';
import { PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
beforeAll(async () => {
  t = await startTestServer();
});
afterAll(() => t.close());

const view = { event: 'page.view', category: 'navigation', resourceMeta: { path: '/login' } };
const rows = () => t.server.ctx.db.prepare("SELECT user_id, event, meta FROM analytics_events WHERE meta LIKE '%/login%'").all();

describe('page views', () => {
  it('takes the signed-out sign-in page’s views, a bounded number per address and minute', async () => {
    const answers: number[] = [];
    for (let n = 0; n <= ANONYMOUS_VIEWS_PER_MINUTE; n++) answers.push((await t.call('POST', '/api/analytics/log', { body: view })).status);
    expect(answers).toEqual([...Array(ANONYMOUS_VIEWS_PER_MINUTE).fill(200), 429]);
    expect(rows()).toHaveLength(ANONYMOUS_VIEWS_PER_MINUTE);
    expect(rows()[0]).toEqual({ user_id: null, event: 'page.view', meta: '{"path":"/login"}' });

    // Signed-in views are not counted against the address; a minute later it may send again.
    const token = await t.signIn(PRIYA);
    expect((await t.call('POST', '/api/analytics/log', { token, body: view })).status).toBe(200);
    t.clock.advance(60_000);
    expect((await t.call('POST', '/api/analytics/log', { body: view })).status).toBe(200);
  });

  it('still refuses a token that is not valid rather than counting it as nobody’s', async () => {
    const answer = await t.call('POST', '/api/analytics/log', { token: 'not.a.token', body: view });
    expect(answer.status).toBe(401);
  });
});
