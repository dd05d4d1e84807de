import {
  completeSprintMessage,
  dropIndex,
  dueChip,
  initialView,
  matchesFilter,
  movePatches,
  nextSprintStatus,
  parseStoryPoints,
  columnIndex,
  revertPatch,
  sprintProgress,
  sprintRange,
  statusAfterSprintMove,
  storedLayout,
  textAfterAdd,
  withChange,
  withTasks,
  type Sprint,
  type SprintStatus,
} from './model';
import { task } from './testing';

const sprint = (id: string, status: SprintStatus): Sprint => ({ id, name: id, status, startDate: null, endDate: null });

describe('sprints', () => {
  it.each([
    ['PLANNED', 'ACTIVE'],
    ['ACTIVE', 'COMPLETED'],
    ['COMPLETED', null],
  ] as const)('%s moves on to %s', (from, to) => expect(nextSprintStatus(from)).toBe(to));

  it.each([
    ['an active sprint before a planned one', [sprint('done', 'COMPLETED'), sprint('next', 'PLANNED'), sprint('now', 'ACTIVE')], 'now'],
    ['the first planned sprint without an active one', [sprint('a', 'PLANNED'), sprint('b', 'PLANNED')], 'a'],
    ['the backlog with only completed sprints', [sprint('old', 'COMPLETED')], 'backlog'],
    ['the backlog without sprints', [], 'backlog'],
  ])('a board opens on %s', (_, sprints, view) => expect(initialView(sprints)).toBe(view));

  it.each([
    [3, '3 unfinished tasks stay in this sprint; move them to the next sprint from the task panel.'],
    [1, '1 unfinished task stays in this sprint; move it to the next sprint from the task panel.'],
    [0, 'Every task is done. Nice work!'],
  ])('completing with %i unfinished asks: %s', (count, message) => expect(completeSprintMessage(count)).toBe(message));
});

describe('moving a card', () => {
  const column = [task('t1', 'TODO', 0), task('t2', 'TODO', 1), task('d1', 'DONE', 0), task('d2', 'DONE', 1)];

  it.each([
    [
      'the last To Do card to the top of Done: Done renumbered, status in the same patch, To Do untouched',
      column,
      ['t2', 'DONE', 0],
      [
        ['t2', { sortOrder: 0, status: 'DONE' }],
        ['d1', { sortOrder: 1 }],
        ['d2', { sortOrder: 2 }],
      ],
    ],
    ['a card dropped back at its place in a column numbered 0, 1 …', column, ['t1', 'TODO', 0], []],
    [
      'a card dropped back at its place in a column numbered with gaps',
      [task('a', 'TODO', 5), task('b', 'TODO', 9)],
      ['a', 'TODO', 0],
      [
        ['a', { sortOrder: 0 }],
        ['b', { sortOrder: 1 }],
      ],
    ],
    ['an index past the end lands at the end', column, ['t1', 'DONE', 99], [['t1', { sortOrder: 2, status: 'DONE' }]]],
    [
      'a negative index lands at the top',
      column,
      ['d2', 'IN_PROGRESS', -4],
      [['d2', { sortOrder: 0, status: 'IN_PROGRESS' }]],
    ],
  ] as const)('%s', (_, tasks, [id, status, index], patches) => {
    expect(movePatches(tasks, id, status, index)).toEqual(patches);
  });

  // To Do, top to bottom: a, h1, b, h2, c, where the filter hides h1 and h2; Done: d shown, h3 hidden.
  const filtered = [
    task('a', 'TODO', 0),
    task('h1', 'TODO', 1),
    task('b', 'TODO', 2),
    task('h2', 'TODO', 3),
    task('c', 'TODO', 4),
    task('d', 'DONE', 0),
    task('h3', 'DONE', 1),
  ];
  const shown = filtered.filter((each) => !each.id.startsWith('h'));

  it.each([
    ['c up one, above b: just above b, below h1', ['c', 'TODO', 1], 2],
    ['a down one, below b: just above c, below h2', ['a', 'TODO', 1], 3],
    ['b to the top', ['b', 'TODO', 0], 0],
    ['a to the end of its column', ['a', 'TODO', 2], 4],
    ['c to the end of Done: below d, above h3', ['c', 'DONE', 1], 1],
    ['an index past the shown cards: below the last shown', ['c', 'DONE', 9], 1],
    ['a to the top of Done', ['a', 'DONE', 0], 0],
    ['a to In Progress, which shows none', ['a', 'IN_PROGRESS', 0], 0],
  ] as const)('a move among shown cards is placed in the whole column: %s', (_, [id, status, index], whole) => {
    expect(columnIndex(filtered, shown, id, status, index)).toBe(whole);
  });

  it('places a move as given when the filter hides nothing', () => {
    for (const index of [0, 1, 2, 3]) expect(columnIndex(filtered, filtered, 'a', 'TODO', index)).toBe(index);
  });

  it.each([
    ['above the first middle', 5, 0],
    ['between the middles', 25, 1],
    ['below every middle', 100, 3],
  ])('drops %s at its index', (_, pointer, index) => expect(dropIndex(pointer, [10, 30, 50])).toBe(index));
});

describe('an optimistic change', () => {
  const people = [{ id: 'me', fullName: 'Ada Lovelace', avatarUrl: null }];

  it('applies dates and assignees as the server will store them, and drops tasks that left the view', () => {
    const tasks = [task('a', 'TODO', 0), task('b', 'TODO', 1), task('c', 'TODO', 2, { assignee: people[0]! })];
    const after = withChange(
      tasks,
      [
        ['a', { dueDate: '2027-03-14', assigneeId: 'me' }],
        ['b', { sprintId: null, status: 'BACKLOG' }],
        ['c', { assigneeId: null, dueDate: null }],
      ],
      's-1',
      people,
    );
    expect(after.map((each) => [each.id, each.dueDate, each.assignee?.fullName ?? null])).toEqual([
      ['a', '2027-03-14T00:00:00.000Z', 'Ada Lovelace'],
      ['c', null, null],
    ]);
  });

  it.each([
    ['a saved task that stays in the view replaces its copy, in sortOrder', [task('b', 'TODO', 9, { title: 'Saved' })], ['a', 'c', 'b']],
    ['a saved task that left the view goes', [task('b', 'TODO', 1, { sprintId: 's-2' })], ['a', 'c']],
    ['a task back in the view is added', [task('x', 'TODO', 1)], ['a', 'b', 'x', 'c']],
    ['a task of another view is not', [task('x', 'TODO', 1, { sprintId: 's-2' })], ['a', 'b', 'c']],
  ])('answers reach the list shown: %s', (_, updated, ids) => {
    const list = [task('a', 'TODO', 0), task('b', 'TODO', 1), task('c', 'TODO', 2)];
    expect(withTasks(list, updated, 's-1').map((each) => each.id)).toEqual(ids);
  });

  it('gives a refused patch’s fields back and keeps what changed since', () => {
    const before = task('a', 'TODO', 0, { title: 'Old', assignee: people[0]!, dueDate: null });
    const now = { ...before, title: 'Renamed since', assignee: null, dueDate: '2027-01-01T00:00:00.000Z', status: 'DONE' as const };
    expect(revertPatch(now, before, { assigneeId: 'u-2', dueDate: '2027-01-01', status: 'DONE' })).toEqual({ ...before, title: 'Renamed since' });
  });

  it.each([
    [null, 'BACKLOG', 'TODO'],
    ['s-2', 'TODO', 'BACKLOG'],
    ['s-2', 'IN_PROGRESS', 'IN_PROGRESS'],
  ] as const)('the Sprint field moving to %s makes %s of %s', (sprintId, status, from) => {
    expect(statusAfterSprintMove(from, sprintId)).toBe(status);
  });
});

describe('progress', () => {
  it.each([
    ['0 and null points count tasks', [task('a', 'DONE', 0, { storyPoints: 0 }), task('b', 'TODO', 1)], { done: 1, total: 2, percent: 50, unit: 'tasks' }],
    [
      'one task with points counts points',
      [task('a', 'DONE', 0, { storyPoints: 5 }), task('b', 'TODO', 1), task('c', 'TODO', 2, { storyPoints: 2 })],
      { done: 5, total: 7, percent: 71, unit: 'pts' },
    ],
    ['nothing to weigh', [], null],
  ])('%s', (_, tasks, progress) => expect(sprintProgress(tasks)).toEqual(progress));
});

describe('dates', () => {
  it.each([
    ['overdue', { dueDate: '2026-03-13T00:00:00.000Z', status: 'TODO' }, 'overdue'],
    ['due today', { dueDate: '2026-03-14T00:00:00.000Z', status: 'IN_PROGRESS' }, 'today'],
    ['later', { dueDate: '2026-03-20T00:00:00.000Z', status: 'TODO' }, 'normal'],
    ['overdue but done', { dueDate: '2026-03-01T00:00:00.000Z', status: 'DONE' }, 'normal'],
  ] as const)('a task %s has the %s tone', (_, item, tone) => expect(dueChip(item, '2026-03-14')?.tone).toBe(tone));

  it('reads Today for today', () => expect(dueChip({ dueDate: '2026-03-14T00:00:00.000Z', status: 'TODO' }, '2026-03-14')?.text).toBe('Today'));

  it.each([
    [{ startDate: '2026-03-02', endDate: '2026-03-15T00:00:00.000Z' }, /^Mar 2 – Mar 15$/],
    [{ startDate: '2026-03-02', endDate: null }, /^From Mar 2$/],
    [{ startDate: null, endDate: '2026-03-15' }, /^Until Mar 15$/],
  ])('a sprint from %o reads %s', (dates, text) => expect(sprintRange(dates, '2026-01-01')).toMatch(text));
});

describe('entries and filters', () => {
  it.each([
    ['1500', 1000],
    ['-3', 0],
    ['2.5', 3],
    ['', null],
    ['  ', null],
    ['lots', undefined],
  ])('story points "%s" save %s', (text, value) => expect(parseStoryPoints(text)).toBe(value));

  it.each([
    ['nothing typed meanwhile: empty', 'Write tests', 'Write tests', ''],
    ['the next title typed after it stays', 'Write testsBook the venue', 'Write tests', 'Book the venue'],
    ['spaces between them go', 'Write tests  Book', 'Write tests ', 'Book'],
    ['a title edited meanwhile stays whole', 'Write more tests', 'Write tests', 'Write more tests'],
    ['a field emptied meanwhile stays empty', '', 'Write tests', ''],
  ])('the quick add after a save: %s', (_, now, sent, left) => expect(textAfterAdd(now, sent)).toBe(left));

  it.each([
    ['', false, true],
    ['  LOGIN ', false, true],
    ['oauth', false, true],
    ['payments', false, false],
    ['', true, false],
  ])('search "%s" with My tasks %s shows the task: %s', (search, mine, shown) => {
    const item = task('a', 'TODO', 0, { title: 'Login screen', description: 'OAuth flow', assignee: { id: 'other', fullName: 'B', avatarUrl: null } });
    expect(matchesFilter(item, search, mine, 'me')).toBe(shown);
  });

  it.each([
    ['list', 'list'],
    ['board', 'board'],
    ['grid', 'board'],
  ])('a stored layout "%s" reads %s', (stored, layout) => {
    localStorage.setItem('scrum-layout', stored);
    expect(storedLayout()).toBe(layout);
    localStorage.clear();
  });
});
