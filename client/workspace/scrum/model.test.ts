import {
  completeSprintMessage,
  dropIndex,
  dueChip,
  initialView,
  matchesFilter,
  movePatches,
  nextSprintStatus,
  parseStoryPoints,
  sprintProgress,
  sprintRange,
  statusAfterSprintMove,
  storedLayout,
  withChange,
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
