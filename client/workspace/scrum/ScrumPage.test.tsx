import { act, createEvent, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { makeUser } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { renderClient, testPages } from '../../core/testing/renderClient';
import type { Board, Sprint, Task } from './model';
import { ScrumPage } from './ScrumPage';
import { task } from './testing';

const BOARDS: Board[] = [
  { id: 'b-1', name: 'Mobile App', project: { id: 'p-1', key: 'MOB', name: 'Mobile' } },
  { id: 'b-2', name: 'Website', project: null },
];
const sprint = (id: string, status: Sprint['status']): Sprint => ({ id, name: `Sprint ${id}`, status, startDate: null, endDate: null });
const SPRINTS = [sprint('s-0', 'COMPLETED'), sprint('s-2', 'PLANNED'), sprint('s-1', 'ACTIVE')];
// Served out of order: the page sorts by sortOrder.
const TASKS = [task('t2', 'TODO', 1), task('t1', 'TODO', 0), task('p1', 'IN_PROGRESS', 0), task('d1', 'DONE', 0), task('d2', 'DONE', 1)];

const ok = (data: unknown) => Response.json({ data });
const refused = (error: string) => Response.json({ error }, { status: 409 });

let server: FakeServer;

interface PageOptions {
  path?: string;
  boards?: Board[];
  sprints?: Sprint[] | (() => Promise<Response>);
  tasks?: Task[];
  projectOptions?: unknown;
  toursSeen?: string[];
}

async function openPage(options: PageOptions = {}) {
  tokenStore.set('tok');
  const tours = options.toursSeen === undefined ? {} : { toursSeen: options.toursSeen };
  server.on('GET /auth/me', Response.json(makeUser({ id: 'me', fullName: 'Ada Lovelace', ...tours })));
  server.on('GET /api/scrum/boards', ok(options.boards ?? BOARDS));
  server.on('GET /api/chat/users', ok([{ id: 'u-2', fullName: 'Zoe Park', avatarUrl: null }]));
  server.on('GET /api/scrum/project-options', ok(options.projectOptions ?? { available: true, projects: [], spaces: [] }));
  for (const board of options.boards ?? BOARDS) {
    const sprints = options.sprints ?? SPRINTS;
    server.on(`GET /api/scrum/boards/${board.id}/sprints`, typeof sprints === 'function' ? sprints : ok(sprints));
    server.on(`GET /api/scrum/boards/${board.id}/items`, ok(options.tasks ?? TASKS));
  }
  renderClient({ path: options.path ?? '/scrum', pages: { ...testPages, scrum: <ScrumPage /> } });
  return userEvent.setup();
}

const column = (name: string) => screen.getByRole('region', { name });
const cardTitles = (name: string) => within(column(name)).queryAllByRole('button', { name: /^Open task / }).map((card) => card.textContent);
/** Answers every task PATCH with the task as patched so far, as the server does. */
function acceptPatches(tasks: readonly Task[] = TASKS) {
  const stored = new Map(tasks.map((each) => [each.id, each]));
  for (const id of stored.keys()) {
    server.on(`PATCH /api/scrum/items/${id}`, () => {
      const request = server.requestsTo(`PATCH /api/scrum/items/${id}`).at(-1)!;
      stored.set(id, { ...stored.get(id)!, ...(request.body as Partial<Task>) });
      return ok(stored.get(id));
    });
  }
}

/** The PATCH bodies sent, by task id, once `count` have gone. */
async function patchesSent(count: number) {
  const sent = () => server.requests.filter((request) => request.method === 'PATCH');
  await waitFor(() => expect(sent()).toHaveLength(count));
  return Object.fromEntries(sent().map((request) => [request.path.split('/').at(-1), request.body]));
}

/** An answer the test gives when it chooses. */
function later() {
  let answer: (response: Response) => void = () => undefined;
  const response = new Promise<Response>((resolve) => (answer = resolve));
  return { response: () => response, answer };
}

/** Lets answers given just now reach the page. */
const settled = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/** Drags `card` over `target` at `clientY` (cards' middles at 20, 60, 100 … from the top) and drops it. */
function drag(cardName: string, target: string, clientY: number) {
  const cards = within(column(target)).queryAllByRole('button', { name: /^Open task / });
  cards.forEach((card, index) => {
    card.closest<HTMLElement>('[data-card-id]')!.getBoundingClientRect = () => ({ top: index * 40, height: 40, bottom: index * 40 + 40, left: 0, right: 0, width: 0, x: 0, y: index * 40, toJSON: () => ({}) });
  });
  const card = screen.getByRole('button', { name: `Open task ${cardName}` });
  const dataTransfer = { setData: () => undefined, effectAllowed: '' };
  // The test DOM has no DragEvent, so the pointer's height is put on the plain event.
  const at = (event: Event) => Object.defineProperty(event, 'clientY', { value: clientY });
  fireEvent.dragStart(card, { dataTransfer });
  fireEvent(column(target), at(createEvent.dragOver(column(target), { dataTransfer })));
  fireEvent(column(target), at(createEvent.drop(column(target), { dataTransfer })));
  fireEvent.dragEnd(card, { dataTransfer });
}

beforeEach(() => {
  server = stubChatServer();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('Scrum Board: opening', () => {
  it('starts its tour at the sprint bar when the sprints arrive after the board', async () => {
    // Every element has a box, as in a browser; the test DOM lays nothing out.
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ x: 10, y: 10, width: 100, height: 30 }));
    let answerSprints = (_: Response) => undefined as void;
    const sprintsLater = new Promise<Response>((resolve) => (answerSprints = resolve));
    await openPage({ toursSeen: ['team-chat'], sprints: () => sprintsLater });
    await screen.findByRole('heading', { name: 'Scrum Board' });
    answerSprints(ok(SPRINTS));
    const tooltip = await screen.findByRole('dialog');
    expect(within(tooltip).getByText('Step 1 of 3')).toBeInTheDocument();
    expect(within(tooltip).getByRole('heading', { name: 'Sprints and backlog' })).toBeInTheDocument();
  });

  it('opens the board from the address on its active sprint, the columns in sortOrder, the project link beside it', async () => {
    await openPage({ path: '/scrum?board=b-2' });
    await screen.findByRole('button', { name: 'Open task Task t1' });
    expect(screen.getByRole('combobox', { name: 'Board' })).toHaveValue('b-2');
    expect(screen.getByRole('combobox', { name: 'Sprint' })).toHaveValue('s-1');
    expect(server.requestsTo('GET /api/scrum/boards/b-2/items')[0]!.path).toBe('/api/scrum/boards/b-2/items?sprintId=s-1');
    expect(cardTitles('To Do')).toEqual(['Task t1', 'Task t2']);
    expect(screen.getByRole('button', { name: 'Complete sprint' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Connect to Projects' })).toBeInTheDocument();
  });

  it('falls back to the first board for an unknown one and shows its project', async () => {
    await openPage({ path: '/scrum?board=nope' });
    await screen.findByRole('button', { name: 'Open task Task t1' });
    expect(screen.getByRole('combobox', { name: 'Board' })).toHaveValue('b-1');
    expect(screen.getByRole('link', { name: 'Open in Projects' }).getAttribute('href')).toMatch(/\/projects\/p-1$/);
  });

  it('opens on the backlog as a list when every sprint is completed, the Board switch held off', async () => {
    localStorage.setItem('scrum-layout', 'board');
    await openPage({ sprints: [sprint('s-0', 'COMPLETED')], tasks: [task('b1', 'BACKLOG', 0, { sprintId: null })] });
    expect(await screen.findByRole('region', { name: 'Backlog' })).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Sprint' })).toHaveValue('backlog');
    expect(within(screen.getByRole('group', { name: 'Layout' })).getByRole('button', { name: 'Board' })).toBeDisabled();
    expect(localStorage.getItem('scrum-layout')).toBe('board');
  });

  it('offers the first board when there is none, and comes back to that after deleting the only board', async () => {
    server.on('DELETE /api/scrum/boards/b-1', ok({ id: 'b-1' }));
    const user = await openPage({ boards: [BOARDS[0]!] });
    await screen.findByRole('button', { name: 'Open task Task t1' });
    await user.click(screen.getByRole('button', { name: 'Delete this board' }));
    const question = await screen.findByRole('alertdialog', { name: 'Delete "Mobile App"?' });
    await user.click(within(question).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByRole('heading', { name: 'Plan your team’s work' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Create your first board' })).toBeInTheDocument();
  });
  it('ignores a task list that arrives after the view has changed again', async () => {
    let late: (response: Response) => void = () => undefined;
    const user = await openPage();
    server.on('GET /api/scrum/boards/b-1/items?sprintId=s-1', () => new Promise<Response>((resolve) => (late = resolve)));
    server.on('GET /api/scrum/boards/b-1/items?sprintId=backlog', ok([task('b1', 'BACKLOG', 0, { sprintId: null })]));
    await waitFor(() => expect(server.requestsTo('GET /api/scrum/boards/b-1/items')).toHaveLength(1));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Sprint' }), 'Backlog');
    await screen.findByRole('button', { name: 'Open task Task b1' });
    // The late answer is let through and settled before looking.
    await act(async () => {
      late(ok(TASKS));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(screen.queryByRole('button', { name: 'Open task Task t1' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Open task Task b1' })).toBeInTheDocument();
  });
});

describe('Scrum Board: moving cards', () => {
  it('drags the last To Do card to the top of Done: Done renumbered, status in the same patch, To Do untouched', async () => {
    acceptPatches();
    await openPage();
    await screen.findByRole('button', { name: 'Open task Task t2' });
    drag('Task t2', 'Done', 5);
    expect(cardTitles('Done')).toEqual(['Task t2', 'Task d1', 'Task d2']);
    await waitFor(() => expect(server.requests.filter((request) => request.method === 'PATCH')).toHaveLength(3));
    const patches = Object.fromEntries(server.requests.filter((request) => request.method === 'PATCH').map((request) => [request.path, request.body]));
    expect(patches).toEqual({
      '/api/scrum/items/t2': { sortOrder: 0, status: 'DONE' },
      '/api/scrum/items/d1': { sortOrder: 1 },
      '/api/scrum/items/d2': { sortOrder: 2 },
    });
    expect(cardTitles('To Do')).toEqual(['Task t1']);
  });

  it('puts a refused move back where it was and says so', async () => {
    server.on('PATCH /api/scrum/items/t1', refused('The board is locked.'));
    await openPage();
    await screen.findByRole('button', { name: 'Open task Task t1' });
    drag('Task t1', 'In Progress', 100);
    expect(cardTitles('In Progress')).toEqual(['Task p1', 'Task t1']);
    const alert = await screen.findByRole('dialog', { name: 'Couldn’t save the change' });
    expect(alert).toHaveTextContent('The board is locked.');
    expect(cardTitles('To Do')).toEqual(['Task t1', 'Task t2']);
    expect(cardTitles('In Progress')).toEqual(['Task p1']);
  });

  it('moves a card from the keyboard with Alt and the arrows, keeping the focus on it', async () => {
    acceptPatches();
    const user = await openPage();
    (await screen.findByRole('button', { name: 'Open task Task t1' })).focus();
    await user.keyboard('{Alt>}{ArrowRight}{/Alt}');
    expect(cardTitles('In Progress')).toEqual(['Task p1', 'Task t1']);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Open task Task t1' })).toHaveFocus());
    expect(screen.getByText('Task t1 moved to In Progress, position 2 of 2.')).toBeInTheDocument();
    await waitFor(() => expect(server.requestsTo('PATCH /api/scrum/items/t1')[0]!.body).toEqual({ sortOrder: 1, status: 'IN_PROGRESS' }));
    await user.keyboard('{Alt>}{ArrowUp}{/Alt}');
    expect(cardTitles('In Progress')).toEqual(['Task t1', 'Task p1']);
  });

  // A search for "Task" hides the review cards: To Do shows t1, t2 of t1, r1, t2; Done shows d1 of r2, d1.
  const FILTERED = [
    task('t1', 'TODO', 0),
    task('r1', 'TODO', 1, { title: 'Review notes' }),
    task('t2', 'TODO', 2),
    task('r2', 'DONE', 0, { title: 'Release notes' }),
    task('d1', 'DONE', 1),
  ];
  it.each([
    [
      'Alt+Down takes t1 below t2, past the hidden card between them',
      () => {
        screen.getByRole('button', { name: 'Open task Task t1' }).focus();
        return userEvent.keyboard('{Alt>}{ArrowDown}{/Alt}');
      },
      { r1: { sortOrder: 0 }, t2: { sortOrder: 1 }, t1: { sortOrder: 2 } },
    ],
    ['a drag of t1 below t2', () => drag('Task t1', 'To Do', 100), { r1: { sortOrder: 0 }, t2: { sortOrder: 1 }, t1: { sortOrder: 2 } }],
    ['a drag of t2 to the top of Done lands above d1, not above the hidden r2', () => drag('Task t2', 'Done', 5), { t2: { sortOrder: 1, status: 'DONE' }, d1: { sortOrder: 2 } }],
  ])('places a move with a search on in the whole column: %s', async (_, move, patches) => {
    acceptPatches(FILTERED);
    const user = await openPage({ tasks: FILTERED });
    await user.type(await screen.findByRole('searchbox', { name: 'Search tasks' }), 'Task');
    await screen.findByRole('button', { name: 'Open task Task t1' });
    await move();
    expect(await patchesSent(Object.keys(patches).length)).toEqual(patches);
  });

  const moveT1 = async (user: ReturnType<typeof userEvent.setup>) => {
    (await screen.findByRole('button', { name: 'Open task Task t1' })).focus();
    await user.keyboard('{Alt>}{ArrowRight}{/Alt}');
  };
  const deleteT1 = async (user: ReturnType<typeof userEvent.setup>) => {
    await user.click(await screen.findByRole('button', { name: 'Open task Task t1' }));
    await user.click(within(screen.getByRole('dialog', { name: 'Task: Task t1' })).getByRole('button', { name: 'Delete task' }));
    await user.click(within(await screen.findByRole('alertdialog', { name: 'Delete this task?' })).getByRole('button', { name: 'Delete' }));
  };
  it.each([
    ['a move, saved', 'PATCH /api/scrum/items/t1', moveT1, () => ok({ ...TASKS[1]!, status: 'IN_PROGRESS', sortOrder: 1 }), null],
    ['a move, refused', 'PATCH /api/scrum/items/t1', moveT1, () => refused('The board is locked.'), 'Couldn’t save the change'],
    ['a delete, refused', 'DELETE /api/scrum/items/t1', deleteT1, () => refused('The board is locked.'), 'Couldn’t delete the task'],
  ])('leaves the sprint opened meanwhile as it is after %s', async (_, route, action, answer, alert) => {
    const save = later();
    server.on(route, save.response);
    const user = await openPage();
    server.on('GET /api/scrum/boards/b-1/items?sprintId=s-2', ok([task('n1', 'TODO', 0, { sprintId: 's-2' })]));
    await action(user);
    await user.selectOptions(screen.getByRole('combobox', { name: 'Sprint' }), 'Sprint s-2');
    await screen.findByRole('button', { name: 'Open task Task n1' });
    save.answer(answer());
    if (alert !== null) await screen.findByRole('dialog', { name: alert });
    else await settled();
    expect([cardTitles('To Do'), cardTitles('In Progress'), cardTitles('Done')]).toEqual([['Task n1'], [], []]);
  });
});

describe('Scrum Board: sprints and tasks', () => {
  it.each([
    [[task('a', 'TODO', 0), task('b', 'IN_PROGRESS', 0), task('c', 'TODO', 1)], '3 unfinished tasks stay in this sprint'],
    [[task('a', 'DONE', 0)], 'Every task is done. Nice work!'],
  ])('asks before completing a sprint: %#', async (tasks, message) => {
    server.on('PATCH /api/scrum/sprints/s-1', ok(sprint('s-1', 'COMPLETED')));
    const user = await openPage({ tasks });
    await user.click(await screen.findByRole('button', { name: 'Complete sprint' }));
    const question = await screen.findByRole('alertdialog', { name: 'Complete Sprint s-1?' });
    expect(question).toHaveTextContent(message);
    await user.click(within(question).getByRole('button', { name: 'Complete sprint' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Complete sprint' })).toBeNull());
    expect(server.requestsTo('PATCH /api/scrum/sprints/s-1')[0]!.body).toEqual({ status: 'COMPLETED' });
  });

  it('ticks a task off in the list and stores the layout', async () => {
    acceptPatches();
    const user = await openPage();
    await user.click(await screen.findByRole('button', { name: 'List' }));
    expect(localStorage.getItem('scrum-layout')).toBe('list');
    await user.click(screen.getByRole('button', { name: 'Mark Task t1 done' }));
    expect(within(column('Done')).getByRole('button', { name: 'Open task Task t1' })).toBeInTheDocument();
    await waitFor(() => expect(server.requestsTo('PATCH /api/scrum/items/t1')[0]!.body).toEqual({ status: 'DONE' }));
  });

  it('adds tasks with Enter and keeps the field open for the next', async () => {
    let count = 0;
    server.on('POST /api/scrum/boards/b-1/items', () => ok(task(`n${(count += 1)}`, 'TODO', 5, { title: `New ${count}` })));
    const user = await openPage();
    await user.click(await screen.findByRole('button', { name: 'New task' }));
    const field = within(column('To Do')).getByRole('textbox', { name: 'New task' });
    await user.type(field, '  Write tests {Enter}');
    await within(column('To Do')).findByRole('button', { name: 'Open task New 1' });
    expect(server.requestsTo('POST /api/scrum/boards/b-1/items')[0]!.body).toEqual({ title: 'Write tests', status: 'TODO', sprintId: 's-1' });
    expect(field).toHaveFocus();
    expect(field).toHaveValue('');
  });

  it.each([
    ['saved: what was typed meanwhile stays', () => ok(task('n1', 'TODO', 5, { title: 'Write tests' })), 'Book the venue', 'Book the venue', null],
    ['refused: the title stays, with the reason', () => refused('The sprint is closed.'), '', 'Write tests', 'Couldn’t add the task: The sprint is closed.'],
  ])('keeps in the quick add what was not saved: %s', async (_, answer, typedMeanwhile, left, reason) => {
    const save = later();
    server.on('POST /api/scrum/boards/b-1/items', save.response);
    const user = await openPage();
    await user.click(await screen.findByRole('button', { name: 'New task' }));
    const field = within(column('To Do')).getByRole('textbox', { name: 'New task' });
    await user.type(field, 'Write tests{Enter}');
    if (typedMeanwhile !== '') await user.type(field, typedMeanwhile);
    save.answer(answer());
    if (reason === null) await within(column('To Do')).findByRole('button', { name: 'Open task Write tests' });
    else expect(await within(column('To Do')).findByRole('alert')).toHaveTextContent(reason);
    expect(field).toHaveValue(left);
    expect(field).toHaveFocus();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    // The browser keeps text that is not a number out of a number field's value and marks it as bad input.
    ['text that is not a number keeps the stored points', '1e', true, [], '3'],
    ['an emptied field clears them', '', false, [{ storyPoints: null }], ''],
    ['a number is rounded', '4.6', false, [{ storyPoints: 5 }], '5'],
  ])('story points: %s', async (_, typed, badInput, patches, shown) => {
    const stored = TASKS.map((each) => (each.id === 't1' ? { ...each, storyPoints: 3 } : each));
    acceptPatches(stored);
    const user = await openPage({ tasks: stored });
    await user.click(await screen.findByRole('button', { name: 'Open task Task t1' }));
    const field = within(screen.getByRole('dialog', { name: 'Task: Task t1' })).getByRole('spinbutton', { name: 'Story points' });
    await user.clear(field);
    if (typed !== '') await user.type(field, typed);
    if (badInput) vi.spyOn(field as HTMLInputElement, 'validity', 'get').mockReturnValue({ badInput: true } as ValidityState);
    await user.keyboard('{Enter}');
    await settled();
    expect(server.requestsTo('PATCH /api/scrum/items/t1').map((request) => request.body)).toEqual(patches);
    await waitFor(() => expect(field).toHaveValue(shown === '' ? null : Number(shown)));
  });

  it('edits in the task panel: story points clamped, a move to the backlog leaves the sprint and closes the panel', async () => {
    acceptPatches();
    const user = await openPage();
    await user.click(await screen.findByRole('button', { name: 'Open task Task t1' }));
    const panel = screen.getByRole('dialog', { name: 'Task: Task t1' });
    expect(within(panel).getByRole('button', { name: 'Close (Esc)' })).toHaveFocus();
    await user.type(within(panel).getByRole('spinbutton', { name: 'Story points' }), '1500{Enter}');
    await waitFor(() => expect(server.requestsTo('PATCH /api/scrum/items/t1')[0]!.body).toEqual({ storyPoints: 1000 }));

    await user.selectOptions(within(panel).getByRole('combobox', { name: 'Sprint' }), 'Backlog');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: /^Task:/ })).toBeNull());
    expect(server.requestsTo('PATCH /api/scrum/items/t1')[1]!.body).toEqual({ sprintId: null, status: 'BACKLOG' });
    expect(cardTitles('To Do')).toEqual(['Task t2']);
  });

  it('brings a deleted task back with the message when the server refuses', async () => {
    server.on('DELETE /api/scrum/items/t2', refused('Only the board’s members can delete tasks.'));
    const user = await openPage();
    await user.click(await screen.findByRole('button', { name: 'Open task Task t2' }));
    await user.click(within(screen.getByRole('dialog', { name: 'Task: Task t2' })).getByRole('button', { name: 'Delete task' }));
    const question = await screen.findByRole('alertdialog', { name: 'Delete this task?' });
    expect(question).toHaveTextContent('"Task t2" will be removed. This can’t be undone.');
    await user.click(within(question).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByRole('dialog', { name: 'Couldn’t delete the task' })).toHaveTextContent('Only the board’s members can delete tasks.');
    expect(cardTitles('To Do')).toEqual(['Task t1', 'Task t2']);
  });

  it.each([
    ['', true, 'No tasks match among your tasks.'],
    ['  Zebra ', false, 'No tasks match “Zebra”.'],
  ])('says why nothing shows: search "%s", My tasks %s', async (search, mine, text) => {
    const user = await openPage();
    await screen.findByRole('button', { name: 'Open task Task t1' });
    if (search !== '') await user.type(screen.getByRole('searchbox', { name: 'Search tasks' }), search);
    if (mine) await user.click(screen.getByRole('button', { name: 'My tasks' }));
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(cardTitles('To Do')).toEqual([]);
  });
});

describe('Scrum Board: boards and Projects', () => {
  it('creates the first board from the empty state and opens it', async () => {
    const created: Board = { id: 'b-9', name: 'Launch', project: null };
    server.on('POST /api/scrum/boards', ok(created));
    server.on('GET /api/scrum/boards/b-9/sprints', ok([]));
    server.on('GET /api/scrum/boards/b-9/items', ok([]));
    const user = await openPage({ boards: [] });
    await user.click(await screen.findByRole('button', { name: 'Create your first board' }));
    const dialog = screen.getByRole('dialog', { name: 'New board' });
    expect(within(dialog).getByRole('button', { name: 'Create board' })).toBeDisabled();
    await user.type(within(dialog).getByRole('textbox', { name: 'Name' }), ' Launch ');
    await user.click(within(dialog).getByRole('button', { name: 'Create board' }));
    expect(await screen.findByText('Launch')).toBeInTheDocument();
    expect(server.requestsTo('POST /api/scrum/boards')[0]!.body).toEqual({ name: 'Launch' });
    expect(screen.queryByRole('dialog', { name: 'New board' })).toBeNull();
    expect(await screen.findByRole('region', { name: 'Backlog' })).toBeInTheDocument();
  });

  it('keeps the connect dialog open when the server refuses, and connects on a second try', async () => {
    const user = await openPage({
      boards: [BOARDS[1]!],
      projectOptions: {
        available: true,
        projects: [
          { id: 'p-7', key: 'WEB', name: 'Website', boardId: null },
          { id: 'p-8', key: 'OPS', name: 'Ops', boardId: 'b-5' },
        ],
        spaces: [],
      },
    });
    await user.click(await screen.findByRole('button', { name: 'Connect to Projects' }));
    const dialog = screen.getByRole('dialog', { name: 'Connect to Projects' });
    expect(within(dialog).getAllByRole('option').map((option) => option.textContent)).toEqual(['WEB · Website']);
    expect(within(dialog).getByText('Create a space in Projects first.')).toBeInTheDocument();

    server.on('POST /api/scrum/boards/b-2/connect', refused('Projects is not answering.'));
    await user.click(within(dialog).getByRole('button', { name: 'Connect' }));
    expect(await screen.findByRole('dialog', { name: 'Couldn’t connect to Projects' })).toHaveTextContent('Projects is not answering.');
    await user.click(screen.getByRole('button', { name: 'OK' }));
    expect(screen.getByRole('dialog', { name: 'Connect to Projects' })).toBeInTheDocument();

    server.on('POST /api/scrum/boards/b-2/connect', ok({ ...BOARDS[1]!, project: { id: 'p-7', key: 'WEB', name: 'Website' } }));
    await user.click(within(screen.getByRole('dialog', { name: 'Connect to Projects' })).getByRole('button', { name: 'Connect' }));
    expect(await screen.findByRole('link', { name: 'Open in Projects' })).toBeInTheDocument();
    expect(server.requestsTo('POST /api/scrum/boards/b-2/connect').at(-1)!.body).toEqual({ projectId: 'p-7' });
    expect(screen.queryByRole('dialog', { name: 'Connect to Projects' })).toBeNull();
    // The server may have made sprints and tasks of the project's lists: they are fetched again.
    await waitFor(() => expect(server.requestsTo('GET /api/scrum/boards/b-2/sprints')).toHaveLength(2));
  });
});

