import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { guardedRoutes } from './support/routes.js';
import { AARON, MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

let t: TestServer;
let token: string;
let admin: string;
let channel: string;
let message: string;
let board: string;
let attachment: string;

beforeAll(async () => {
  t = await startTestServer();
  token = await t.signIn(PRIYA);
  admin = await t.signIn(AARON);
  channel = (
    await t.call('POST', '/api/chat/channels', { token, body: { type: 'GROUP', name: 'Validation', memberIds: [t.userId(MARCUS)] } })
  ).body.data.id;
  message = (await t.call('POST', `/api/chat/channels/${channel}/messages`, { token, body: { body: 'hello' } })).body.data.id;
  board = (await t.call('GET', '/api/scrum/boards', { token })).body.data[0].id;
  attachment = (await t.upload('/api/chat/library/upload', token, { name: 'a.txt', type: 'text/plain', bytes: 'a' })).body.data.id;
});
afterAll(() => t.close());

/** Malformed requests: each must be refused with 400 and a readable `error`, never a 500. */
const MALFORMED: [label: string, method: string, route: () => string, body: unknown, asAdmin?: boolean][] = [
  ['body that is not JSON', 'POST', () => '/api/chat/channels', '{"type": GROUP'],
  ['body that is a list', 'POST', () => '/api/chat/channels', [1, 2]],
  ['body that is a string', 'POST', () => `/api/chat/channels/${channel}/messages`, '"hello"'],
  ['member ids that are not a list', 'POST', () => '/api/chat/channels', { type: 'GROUP', name: 'x', memberIds: 'all' }],
  ['a group name too long', 'POST', () => '/api/chat/channels', { type: 'GROUP', name: 'x'.repeat(81), memberIds: [] }],
  ['a message body that is a number', 'POST', () => `/api/chat/channels/${channel}/messages`, { body: 42 }],
  ['a message over the length limit', 'POST', () => `/api/chat/channels/${channel}/messages`, { body: 'x'.repeat(10_001) }],
  ['attachments without ids', 'POST', () => `/api/chat/channels/${channel}/messages`, { attachments: [{ fileName: 'a' }] }],
  ['an edit without a body', 'PATCH', () => `/api/chat/messages/${message}`, {}],
  ['a rename to nothing', 'PATCH', () => `/api/chat/channels/${channel}`, { name: '' }],
  ['archived as text', 'PATCH', () => `/api/chat/channels/${channel}`, { archived: 'yes' }],
  ['isAdmin missing', 'PATCH', () => `/api/chat/channels/${channel}/members/${t.userId(MARCUS)}`, {}],
  ['an empty member list to add', 'POST', () => `/api/chat/channels/${channel}/members`, { userIds: [] }],
  ['a path id with odd characters', 'GET', () => '/api/chat/channels/..%2F..%2Fsecrets/messages', undefined],
  ['an archived query that is not a flag', 'GET', () => '/api/chat/channels?archived=maybe', undefined],
  ['a library kind that does not exist', 'GET', () => '/api/chat/library?kind=video', undefined],
  ['a library cursor that is not a time', 'GET', () => '/api/chat/library?before=yesterday', undefined],
  ['a share list that is not a list', 'POST', () => `/api/chat/attachments/${attachment}/share`, { channelIds: 'all-of-them' }],
  ['a chat sound not in the catalogue', 'PUT', () => '/auth/me/chat-sound', { sound: 'bell', volume: 0.5 }],
  ['a chat volume above 1', 'PUT', () => '/auth/me/chat-sound', { sound: 'pop', volume: 1.5 }],
  ['a verify code with letters', 'POST', () => '/auth/otp/verify', { email: 'priya@lumen.example', otp: '12ab56' }],
  ['a push subscription without keys', 'POST', () => '/api/chat/push/subscribe', { endpoint: 'https://push.example/x' }],
  ['a push endpoint that is not https', 'POST', () => '/api/chat/push/subscribe', { endpoint: 'javascript:alert(1)', keys: { p256dh: 'a', auth: 'b' } }],
  ['a device for an unknown platform', 'POST', () => '/api/chat/push/devices', { token: 'abc', platform: 'windows-phone' }],
  ['consent without a device label', 'POST', () => '/api/monitor/consent', {}],
  ['activity taken without the indicator', 'POST', () => '/api/monitor/activity', { deviceLabel: 'pc', indicatorShown: false, samples: [] }],
  ['activity samples that are not a list', 'POST', () => '/api/monitor/activity', { deviceLabel: 'pc', indicatorShown: true, samples: {} }],
  ['an activity sample with a bad time', 'POST', () => '/api/monitor/activity', {
    deviceLabel: 'pc', indicatorShown: true, samples: [{ activeApp: 'a', windowTitle: 'b', idleSeconds: 1, active: true, sampledAt: 'now' }],
  }],
  ['a page view without an event', 'POST', () => '/api/analytics/log', { category: 'navigation' }],
  ['a board without a name', 'POST', () => '/api/scrum/boards', { name: '   ' }],
  ['a sprint ending before it starts', 'POST', () => `/api/scrum/boards/${board}/sprints`, { name: 'S', startDate: '2026-03-10', endDate: '2026-03-01' }],
  ['a task without a title', 'POST', () => `/api/scrum/boards/${board}/items`, { status: 'TODO', sprintId: null }],
  ['an invite without an address', 'POST', () => '/api/company/invites', { role: 'USER' }, true],
  ['an invite with an unknown role', 'POST', () => '/api/company/invites', { email: 'a@b.example', role: 'OWNER' }, true],
  ['a removal date that is not a date', 'POST', () => `/api/company/members/${t.userId(MARCUS)}/remove`, { scheduledFor: 'soon' }, true],
  ['module access that is not a list', 'PUT', () => '/api/company/module-access', { access: { USER: ['CRM'] } }, true],
];

describe('malformed requests', () => {
  it.each(MALFORMED)('refuses %s with 400 and an error text', async (_label, method, route, body, asAdmin) => {
    const answer = await t.call(method, route(), { token: asAdmin ? admin : token, body });
    expect(answer.status).toBe(400);
    expect(answer.body.error).toEqual(expect.any(String));
    expect(answer.body.error.length).toBeGreaterThan(5);
  });

  it.each([
    ['an unknown conversation', 'GET', '/api/chat/channels/00000000-0000-4000-8000-000000000000/messages', 'Conversation not found.'],
    ['an unknown message', 'DELETE', '/api/chat/messages/00000000-0000-4000-8000-000000000000', 'Message not found.'],
    ['an unknown file', 'GET', '/api/chat/attachments/00000000-0000-4000-8000-000000000000/download', 'File not found.'],
    ['an unknown route', 'GET', '/api/nothing-here', 'Not found.'],
  ])('answers 404 for %s', async (_label, method, route, message) => {
    const answer = await t.call(method, route, { token });
    expect([answer.status, answer.body.error]).toEqual([404, message]);
  });

  it('refuses a JSON body over the general size limit with 413', async () => {
    const answer = await t.call('POST', `/api/chat/channels/${channel}/messages`, { token, body: { body: 'x'.repeat(1024 * 1024 + 10) } });
    expect(answer.status).toBe(413);
    expect(answer.body.error).toEqual(expect.any(String));
  });

  it('accepts the JSON content type with no body on bodiless calls', async () => {
    const answer = await t.call('DELETE', `/api/chat/messages/${message}`, { token });
    expect(answer.status).toBe(200);
  });
});

describe('cross-origin access', () => {
  it.each([
    ['zelvo://app', true],
    ['http://localhost:5173', true],
    ['http://localhost:5173.evil.example', false],
    ['https://evil.example', false],
    ['null', false],
  ])('origin %s allowed: %s', async (origin, allowed) => {
    const preflight = await fetch(`${t.server.url}/api/chat/channels`, {
      method: 'OPTIONS',
      headers: { origin, 'access-control-request-method': 'GET', 'access-control-request-headers': 'authorization' },
    });
    expect(preflight.status).toBe(allowed ? 204 : 403);
    expect(preflight.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    if (allowed) {
      expect(preflight.headers.get('access-control-allow-credentials')).toBe('true');
      expect(preflight.headers.get('access-control-allow-headers')).toContain('Authorization');
    }
  });
});

/** Odd bodies of every shape; whatever arrives, the answer is a refusal or a success, never a 5xx. */
const ODD_BODIES = [
  'null',
  '[]',
  '"text"',
  '12',
  '{"__proto__": {"isAdmin": true}, "constructor": {"prototype": {}}}',
  JSON.stringify({
    name: { $gt: '' },
    type: ['GROUP'],
    memberIds: [{}, null],
    body: ['x'],
    userIds: [null],
    isAdmin: 'true',
    archived: 1,
    channelIds: [{}],
    attachments: [{ id: { id: 'x' } }],
    access: [1, { role: 'USER' }],
    samples: [[]],
    email: ['a@b.example'],
    role: {},
    status: null,
    title: 123,
    sortOrder: '1e309',
    storyPoints: -0.5,
    sound: null,
    volume: '0.5',
    scheduledFor: 12,
    endpoint: { href: 'https://x' },
  }),
  '{"title": "x", "sortOrder": 1e309, "dueDate": "9999-99-99", "deviceLabel": "' + 'x'.repeat(5000) + '"}',
];

describe('robustness', () => {
  it('never answers 5xx to odd bodies on any guarded route, with real ids in the path', async () => {
    const ids = {
      channel: channel,
      member: t.userId(MARCUS),
      message,
      attachment,
      board,
      sprint: (await t.call('GET', `/api/scrum/boards/${board}/sprints`, { token })).body.data[0].id,
      item: (await t.call('GET', `/api/scrum/boards/${board}/items`, { token })).body.data[0].id,
      invite: (await t.call('GET', '/api/company/invites', { token: admin })).body.data[0].id,
    };
    const failures: string[] = [];
    for (const [method, route] of guardedRoutes(ids)) {
      if (route === '/auth/logout') continue; // would end the session the rest of the loop uses
      // A GET goes without its body, so one pass asks it all there is to ask.
      for (const body of method === 'GET' ? ODD_BODIES.slice(0, 1) : ODD_BODIES) {
        for (const caller of [token, admin]) {
          const answer = await t.call(method, route, { token: caller, body: method === 'GET' ? undefined : body });
          if (answer.status >= 500 || typeof answer.body !== 'object') failures.push(`${method} ${route} ${body.slice(0, 40)} → ${answer.status}`);
        }
      }
    }
    expect(failures).toEqual([]);
  });

  it.each([
    '/api/chat/channels?archived=true&archived=false',
    '/api/chat/library?kind[]=image',
    '/api/chat/library?before=%00',
    '/api/chat/library?q=%E0%A4%A',
    `/api/scrum/boards/x/items?sprintId=backlog&sprintId=other`,
  ])('answers the odd query %s without a 5xx', async (route) => {
    const answer = await t.call('GET', route, { token });
    expect(answer.status).toBeLessThan(500);
    expect(answer.body).toEqual(expect.any(Object));
  });
});
