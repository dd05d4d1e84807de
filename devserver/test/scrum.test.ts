import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DANA, MARCUS, PRIYA, startTestServer, type TestServer, type Json } from './support/server.js';

let t: TestServer;
let priya: string;
let board: string;
let sprint: string;

beforeAll(async () => {
  t = await startTestServer();
  priya = await t.signIn(PRIYA);
  board = (await t.call('POST', '/api/scrum/boards', { token: priya, body: { name: '  Website  ' } })).body.data.id;
  sprint = (await t.call('POST', `/api/scrum/boards/${board}/sprints`, { token: priya, body: { name: 'Sprint 1' } })).body.data.id;
});
afterAll(() => t.close());

async function addTask(title: string, status = 'TODO', sprintId: string | null = sprint) {
  const created = await t.call('POST', `/api/scrum/boards/${board}/items`, { token: priya, body: { title, status, sprintId } });
  expect(created.status).toBe(201);
  return created.body.data;
}

const list = async (view: string) =>
  (await t.call('GET', `/api/scrum/boards/${board}/items?sprintId=${encodeURIComponent(view)}`, { token: priya })).body.data as Json[];

describe('boards and sprints', () => {
  it('opens the seeded board with an active and a planned sprint', async () => {
    const boards = (await t.call('GET', '/api/scrum/boards', { token: priya })).body.data;
    const mobile = boards.find((b: Json) => b.name === 'Mobile App');
    expect(mobile.project).toEqual({ id: expect.any(String), key: 'MOB', name: 'Mobile App' });
    const sprints = (await t.call('GET', `/api/scrum/boards/${mobile.id}/sprints`, { token: priya })).body.data;
    expect(sprints.map((s: Json) => s.status)).toEqual(['COMPLETED', 'ACTIVE', 'PLANNED']);
  });

  it('moves a sprint forward only', async () => {
    const created = (await t.call('POST', `/api/scrum/boards/${board}/sprints`, { token: priya, body: { name: 'Forward' } })).body.data;
    expect(created).toMatchObject({ status: 'PLANNED', startDate: null });
    const started = await t.call('PATCH', `/api/scrum/sprints/${created.id}`, { token: priya, body: { status: 'ACTIVE' } });
    expect(started.body.data).toMatchObject({ status: 'ACTIVE', startDate: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) });
    const back = await t.call('PATCH', `/api/scrum/sprints/${created.id}`, { token: priya, body: { status: 'PLANNED' } });
    expect(back.status).toBe(409);
  });

  it('keeps another company’s boards out of reach', async () => {
    const dana = await t.signIn(DANA);
    expect((await t.call('GET', '/api/scrum/boards', { token: dana })).body.data).toEqual([]);
    expect((await t.call('GET', `/api/scrum/boards/${board}/items`, { token: dana })).status).toBe(404);
  });
});

describe('tasks', () => {
  it('lists tasks by sortOrder and applies a column renumbering with a status change', async () => {
    const a = await addTask('A');
    const b = await addTask('B');
    const c = await addTask('C', 'DONE');
    expect([a.sortOrder, b.sortOrder, c.sortOrder]).toEqual([0, 1, 0]);
    // Drag B to the top of Done: Done becomes B, C.
    await Promise.all([
      t.call('PATCH', `/api/scrum/items/${b.id}`, { token: priya, body: { sortOrder: 0, status: 'DONE' } }),
      t.call('PATCH', `/api/scrum/items/${c.id}`, { token: priya, body: { sortOrder: 1 } }),
    ]);
    const tasks = await list(sprint);
    expect(tasks.filter((x) => x.status === 'DONE').map((x) => [x.title, x.sortOrder])).toEqual([
      ['B', 0],
      ['C', 1],
    ]);
    expect(tasks.find((x) => x.title === 'A').sortOrder).toBe(0);
  });

  it('patches every field and reports the stored task', async () => {
    const task = await addTask('Patch me');
    const patched = await t.call('PATCH', `/api/scrum/items/${task.id}`, {
      token: priya,
      body: {
        title: 'Patched',
        assigneeId: t.userId(MARCUS),
        priority: 'URGENT',
        dueDate: '2026-03-14',
        storyPoints: 8,
        description: '  steps  ',
        sprintId: null,
        status: 'BACKLOG',
      },
    });
    expect(patched.body.data).toMatchObject({
      title: 'Patched',
      assignee: { id: t.userId(MARCUS), fullName: 'Marcus Lee', avatarUrl: null },
      priority: 'URGENT',
      dueDate: '2026-03-14T00:00:00.000Z',
      storyPoints: 8,
      description: 'steps',
      sprintId: null,
      status: 'BACKLOG',
    });
    expect((await list('backlog')).map((x) => x.id)).toContain(task.id);
    const cleared = await t.call('PATCH', `/api/scrum/items/${task.id}`, {
      token: priya,
      body: { assigneeId: null, priority: null, dueDate: null, storyPoints: null, description: null },
    });
    expect(cleared.body.data).toMatchObject({ assignee: null, priority: null, dueDate: null, storyPoints: null, description: null });
  });

  it.each([
    [{ storyPoints: 2.5 }, 'storyPoints must be a whole number.'],
    [{ storyPoints: 1001 }, 'storyPoints must be between 0 and 1000.'],
    [{ dueDate: '2026-02-30' }, 'dueDate is not a real date.'],
    [{ dueDate: '14/03/2026' }, 'dueDate must be a date written as YYYY-MM-DD.'],
    [{ priority: 'CRITICAL' }, 'priority must be one of URGENT, HIGH, MEDIUM, LOW.'],
    [{ status: 'ARCHIVED' }, 'status must be one of BACKLOG, TODO, IN_PROGRESS, DONE.'],
    [{ title: '   ' }, 'title can’t be empty.'],
    [{ sortOrder: '3' }, 'sortOrder must be a number.'],
    [{ sprintId: 'not-a-sprint-of-this-board' }, 'sprintId must be a sprint of this board.'],
    [{ assigneeId: 'stranger' }, 'assigneeId must be a member of your company.'],
    [{}, 'Send at least one field to change.'],
  ])('refuses the patch %j', async (patch, message) => {
    const task = await addTask('Guarded');
    const answer = await t.call('PATCH', `/api/scrum/items/${task.id}`, { token: priya, body: patch });
    expect([answer.status, answer.body.error]).toEqual([400, message]);
  });
});

describe('Projects connection', () => {
  it('connects to a free project, gives tasks tickets, and disconnects', async () => {
    const options = (await t.call('GET', '/api/scrum/project-options', { token: priya })).body.data;
    expect(options.available).toBe(true);
    const free = options.projects.find((p: Json) => p.boardId === null);
    const taken = options.projects.find((p: Json) => p.boardId !== null);

    const refused = await t.call('POST', `/api/scrum/boards/${board}/connect`, { token: priya, body: { projectId: taken.id } });
    expect(refused.status).toBe(409);
    const both = await t.call('POST', `/api/scrum/boards/${board}/connect`, {
      token: priya,
      body: { projectId: free.id, newProjectSpaceId: options.spaces[0].id },
    });
    expect(both.status).toBe(400);

    const connected = await t.call('POST', `/api/scrum/boards/${board}/connect`, { token: priya, body: { projectId: free.id } });
    expect(connected.body.data.project).toEqual({ id: free.id, key: free.key, name: free.name });
    expect((await list(sprint)).every((task) => task.ticket?.startsWith(`${free.key}-`))).toBe(true);

    const disconnected = await t.call('POST', `/api/scrum/boards/${board}/disconnect`, { token: priya, body: {} });
    expect(disconnected.body.data.project).toBeNull();
    const after = (await t.call('GET', '/api/scrum/project-options', { token: priya })).body.data;
    expect(after.projects.find((p: Json) => p.id === free.id).boardId).toBeNull();
  });

  it('creates a new project in a space for a board', async () => {
    const fresh = (await t.call('POST', '/api/scrum/boards', { token: priya, body: { name: 'Growth Experiments' } })).body.data;
    const space = (await t.call('GET', '/api/scrum/project-options', { token: priya })).body.data.spaces[0];
    const connected = await t.call('POST', `/api/scrum/boards/${fresh.id}/connect`, { token: priya, body: { newProjectSpaceId: space.id } });
    expect(connected.body.data.project).toMatchObject({ key: 'GROW', name: 'Growth Experiments' });
  });
});
