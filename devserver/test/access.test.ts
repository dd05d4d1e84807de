import fs from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { createServer } from '../src/server.js';
import { guardedRoutes, type Rule } from './support/routes.js';
import { AARON, DIEGO, EMMA, PRIYA, SOFIA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
const tokens = {} as Record<Who, string>;

/**
 * The people of the table: an invited trainee (no chat, no boards), an ordinary user, two
 * members whose role had one module unticked in the matrix, and the two admin roles.
 */
type Who = 'trainee' | 'user' | 'chatUnticked' | 'scrumUnticked' | 'companyAdmin' | 'superAdmin';
const ALLOWED: Record<Rule, Who[]> = {
  anyone: ['trainee', 'user', 'chatUnticked', 'scrumUnticked', 'companyAdmin', 'superAdmin'],
  signedIn: ['trainee', 'user', 'chatUnticked', 'scrumUnticked', 'companyAdmin', 'superAdmin'],
  chat: ['user', 'scrumUnticked', 'companyAdmin', 'superAdmin'],
  scrum: ['user', 'chatUnticked', 'companyAdmin', 'superAdmin'],
  admin: ['companyAdmin', 'superAdmin'],
};
const REFUSAL: Record<'chat' | 'scrum' | 'admin', RegExp> = {
  chat: /^Your role doesn’t have the Chat module\. Ask a company admin for access\.$/,
  scrum: /^Your role doesn’t have the Scrum module\. Ask a company admin for access\.$/,
  admin: /^Only company admins can (manage the company|change the monitoring policy)\.$/,
};

beforeAll(async () => {
  t = await startTestServer();
  tokens.companyAdmin = await t.signIn(AARON);
  tokens.superAdmin = await t.signIn(SOFIA);
  await t.call('POST', '/api/company/invites', { token: tokens.companyAdmin, body: { email: 'trainee@lumen.example', role: 'OJT_TRAINEE' } });
  tokens.trainee = await t.signIn('trainee@lumen.example');
  tokens.user = await t.signIn(PRIYA);
  // Emma is an HR manager, Diego a sales rep: take one module from each role in the matrix.
  const unticked = await t.call('PUT', '/api/company/module-access', {
    token: tokens.companyAdmin,
    body: { access: [{ role: 'HR_MANAGER', module: 'TEAM_CHAT', allowed: false }, { role: 'SALES_REP', module: 'SCRUM', allowed: false }] },
  });
  expect(unticked.status).toBe(200);
  tokens.chatUnticked = await t.signIn(EMMA);
  tokens.scrumUnticked = await t.signIn(DIEGO);
});
afterAll(() => t.close());

const WHO = ALLOWED.signedIn;
// Signing out would end the token the rest of the table uses; it is a signed-in route like /auth/me.
const TABLE = guardedRoutes({})
  .filter(([, route]) => route !== '/auth/logout')
  .flatMap(([method, route, rule]) => WHO.map((who) => [method, route, rule, who] as const));

describe('who may call which route', () => {
  it.each(TABLE)('%s %s (%s) as %s', async (method, route, rule, who) => {
    const answer = await t.call(method, route, { token: tokens[who], body: method === 'GET' || method === 'DELETE' ? undefined : {} });
    if (ALLOWED[rule].includes(who)) {
      expect(answer.status, JSON.stringify(answer.body)).not.toBe(401);
      expect(answer.status, JSON.stringify(answer.body)).not.toBe(403);
    } else {
      expect(answer.status).toBe(403);
      expect(answer.body.error).toMatch(REFUSAL[rule as keyof typeof REFUSAL]);
    }
  });

  it.each(WHO)('the event stream answers %s as the chat routes do', async (who) => {
    const status = await new Promise<number>((resolve) => {
      const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(tokens[who])}`);
      socket.on('unexpected-response', (_request, response) => resolve(response.statusCode ?? 0));
      socket.on('open', () => {
        socket.terminate();
        resolve(101);
      });
    });
    expect(status).toBe(ALLOWED.chat.includes(who) ? 101 : 403);
  });

  it('follows the matrix at once: ticking a module back gives the route back', async () => {
    const channels = () => t.call('GET', '/api/chat/channels', { token: tokens.chatUnticked });
    expect((await channels()).status).toBe(403);
    await t.call('PUT', '/api/company/module-access', {
      token: tokens.companyAdmin,
      body: { access: [{ role: 'HR_MANAGER', module: 'TEAM_CHAT', allowed: true }] },
    });
    expect((await channels()).status).toBe(200);
    await t.call('PUT', '/api/company/module-access', {
      token: tokens.companyAdmin,
      body: { access: [{ role: 'HR_MANAGER', module: 'TEAM_CHAT', allowed: false }] },
    });
  });
});

describe('declaring the rule', () => {
  it('refuses a route that declares no access rule', async () => {
    const bare = await startTestServer({ seed: false, port: 0 });
    await bare.close();
    const server = createServer({ dataDir: bare.dataDir, port: 0, seed: false, log: () => undefined });
    try {
      expect(() => server.app.get('/api/forgotten', async () => ({ data: 'open to all' }))).toThrow(
        /GET \/api\/forgotten declares no access rule/,
      );
    } finally {
      await server.close().catch(() => undefined);
      fs.rmSync(bare.dataDir, { recursive: true, force: true });
    }
  });
});
