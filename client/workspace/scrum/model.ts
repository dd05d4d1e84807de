// Boards, sprints and tasks as the Scrum Board page reads and changes them.

export type TaskStatus = 'BACKLOG' | 'TODO' | 'IN_PROGRESS' | 'DONE';
export type SprintStatus = 'PLANNED' | 'ACTIVE' | 'COMPLETED';
export type Priority = 'URGENT' | 'HIGH' | 'MEDIUM' | 'LOW';

export interface Project {
  readonly id: string;
  readonly key: string;
  readonly name: string;
}

export interface Board {
  readonly id: string;
  readonly name: string;
  readonly project: Project | null;
}

export interface Sprint {
  readonly id: string;
  readonly name: string;
  readonly status: SprintStatus;
  readonly startDate: string | null;
  readonly endDate: string | null;
}

export interface Person {
  readonly id: string;
  readonly fullName: string;
  readonly avatarUrl: string | null;
}

export interface Task {
  readonly id: string;
  readonly title: string;
  readonly description: string | null;
  readonly status: TaskStatus;
  readonly priority: Priority | null;
  readonly dueDate: string | null;
  readonly storyPoints: number | null;
  readonly sprintId: string | null;
  readonly sortOrder: number;
  readonly assignee: Person | null;
  readonly ticket: string | null;
}

export interface TaskPatch {
  readonly title?: string;
  readonly status?: TaskStatus;
  readonly assigneeId?: string | null;
  readonly priority?: Priority | null;
  readonly dueDate?: string | null;
  readonly storyPoints?: number | null;
  readonly sprintId?: string | null;
  readonly description?: string | null;
  readonly sortOrder?: number;
}

/** What the page shows: a sprint's id, or the backlog. */
export type View = string;
export const BACKLOG_VIEW = 'backlog';

export const STATUS_LABELS: Readonly<Record<TaskStatus | SprintStatus, string>> = {
  BACKLOG: 'Backlog',
  TODO: 'To Do',
  IN_PROGRESS: 'In Progress',
  DONE: 'Done',
  PLANNED: 'Planned',
  ACTIVE: 'Active',
  COMPLETED: 'Completed',
};

export const PRIORITY_LABELS: Readonly<Record<Priority, string>> = { URGENT: 'Urgent', HIGH: 'High', MEDIUM: 'Medium', LOW: 'Low' };

/** The columns of the board, in order. */
export const BOARD_COLUMNS: readonly TaskStatus[] = ['TODO', 'IN_PROGRESS', 'DONE'];

/** A sprint only moves forward; the next status, or null once completed. */
export function nextSprintStatus(status: SprintStatus): SprintStatus | null {
  if (status === 'PLANNED') return 'ACTIVE';
  if (status === 'ACTIVE') return 'COMPLETED';
  return null;
}

/** The view a board opens on: its first active sprint, else its first planned one, else the backlog. */
export function initialView(sprints: readonly Sprint[]): View {
  return (sprints.find((sprint) => sprint.status === 'ACTIVE') ?? sprints.find((sprint) => sprint.status === 'PLANNED'))?.id ?? BACKLOG_VIEW;
}

export const belongsTo = (task: Task, view: View): boolean => (view === BACKLOG_VIEW ? task.sprintId === null : task.sprintId === view);

export const bySortOrder = (tasks: readonly Task[]): Task[] => [...tasks].sort((a, b) => a.sortOrder - b.sortOrder);

/** A patch as the local copy shows it before the server answers. */
export function applyPatch(task: Task, patch: TaskPatch, people: readonly Person[]): Task {
  const { assigneeId, dueDate, ...plain } = patch;
  let next: Task = { ...task, ...plain };
  if (dueDate !== undefined) next = { ...next, dueDate: dueDate === null ? null : `${dueDate}T00:00:00.000Z` };
  if (assigneeId !== undefined) {
    const person = assigneeId === null ? undefined : people.find((each) => each.id === assigneeId);
    next = { ...next, assignee: person ? { id: person.id, fullName: person.fullName, avatarUrl: person.avatarUrl } : null };
  }
  return next;
}

export type Change = readonly (readonly [taskId: string, patch: TaskPatch])[];

/** The view's list with every patch applied, less the tasks that left the view, in `sortOrder`. */
export function withChange(tasks: readonly Task[], change: Change, view: View, people: readonly Person[]): Task[] {
  const patches = new Map(change);
  return bySortOrder(
    tasks
      .map((task) => {
        const patch = patches.get(task.id);
        return patch ? applyPatch(task, patch, people) : task;
      })
      .filter((task) => belongsTo(task, view)),
  );
}

/** The view's list with `updated` put in place of their copies: each kept, added or dropped as it now belongs to `view`. */
export function withTasks(tasks: readonly Task[], updated: readonly Task[], view: View): Task[] {
  const ids = new Set(updated.map((task) => task.id));
  return bySortOrder([...tasks.filter((task) => !ids.has(task.id)), ...updated.filter((task) => belongsTo(task, view))]);
}

// The field of a task each patch field shows in.
const PATCHED_FIELD: Readonly<Record<keyof TaskPatch, keyof Task>> = {
  title: 'title',
  status: 'status',
  assigneeId: 'assignee',
  priority: 'priority',
  dueDate: 'dueDate',
  storyPoints: 'storyPoints',
  sprintId: 'sprintId',
  description: 'description',
  sortOrder: 'sortOrder',
};

/** `task` with the fields a refused `patch` changed given back their values in `before`; the rest stays as it is now. */
export function revertPatch(task: Task, before: Task, patch: TaskPatch): Task {
  const reverted: Record<string, unknown> = { ...task };
  for (const key of Object.keys(patch) as (keyof TaskPatch)[]) reverted[PATCHED_FIELD[key]] = before[PATCHED_FIELD[key]];
  return reverted as unknown as Task;
}

/**
 * The whole column's index for a card put at `shownIndex` among the cards the
 * filter shows in the `status` column (the moved card left out): just above
 * the shown card it lands on, else just below the last shown one, else — a
 * column showing none — at its end. Cards the filter hides keep their places.
 */
export function columnIndex(tasks: readonly Task[], shown: readonly Task[], taskId: string, status: TaskStatus, shownIndex: number): number {
  const others = (list: readonly Task[]) => bySortOrder(list.filter((task) => task.status === status && task.id !== taskId));
  const whole = others(tasks);
  const visible = others(shown);
  const place = (task: Task) => whole.findIndex((each) => each.id === task.id);
  const below = visible[Math.max(0, shownIndex)];
  if (below !== undefined) return place(below);
  const last = visible.at(-1);
  return last === undefined ? whole.length : place(last) + 1;
}

/**
 * The patches that put `taskId` at `index` of the `status` column: that column
 * is renumbered 0, 1, 2 … and only the tasks whose number changes are patched;
 * the moved task carries its new status in the same patch. The column it left
 * keeps its numbers.
 */
export function movePatches(tasks: readonly Task[], taskId: string, status: TaskStatus, index: number): Change {
  const moved = tasks.find((task) => task.id === taskId);
  if (moved === undefined) return [];
  const column = bySortOrder(tasks.filter((task) => task.status === status && task.id !== taskId));
  column.splice(Math.max(0, Math.min(index, column.length)), 0, moved);
  const change: [string, TaskPatch][] = [];
  column.forEach((task, position) => {
    const patch: { sortOrder?: number; status?: TaskStatus } = {};
    if (task.sortOrder !== position) patch.sortOrder = position;
    if (task.id === taskId && task.status !== status) patch.status = status;
    if (Object.keys(patch).length > 0) change.push([task.id, patch]);
  });
  return change;
}

/**
 * Where a dragged card lands among a column's other cards: before the first
 * whose vertical middle lies below the pointer, else at the end.
 */
export function dropIndex(pointerY: number, middles: readonly number[]): number {
  const found = middles.findIndex((middle) => middle > pointerY);
  return found === -1 ? middles.length : found;
}

export interface Progress {
  readonly done: number;
  readonly total: number;
  readonly percent: number;
  readonly unit: 'pts' | 'tasks';
}

/** Story points when any task has some, else a count of tasks; null when there is nothing to weigh. */
export function sprintProgress(tasks: readonly Task[]): Progress | null {
  const byPoints = tasks.some((task) => task.storyPoints !== null && task.storyPoints !== 0);
  const weight = (task: Task) => (byPoints ? (task.storyPoints ?? 0) : 1);
  const total = tasks.reduce((sum, task) => sum + weight(task), 0);
  if (total <= 0) return null;
  const done = tasks.filter((task) => task.status === 'DONE').reduce((sum, task) => sum + weight(task), 0);
  return { done, total, percent: Math.round((done / total) * 100), unit: byPoints ? 'pts' : 'tasks' };
}

/** The local calendar date of a moment, `YYYY-MM-DD`. */
export function localDay(moment: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${moment.getFullYear()}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

// One formatter for every chip: building one per date is most of a large board's render.
let dayFormat: Intl.DateTimeFormat | undefined;
const shortDay = (day: string) => {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  dayFormat ??= new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric' });
  return dayFormat.format(new Date(year, month - 1, date));
};

export interface DueChip {
  readonly text: string;
  readonly tone: 'overdue' | 'today' | 'normal';
}

export function dueChip(task: Pick<Task, 'dueDate' | 'status'>, today: string): DueChip | null {
  if (task.dueDate === null) return null;
  const day = task.dueDate.slice(0, 10);
  const tone = task.status === 'DONE' ? 'normal' : day < today ? 'overdue' : day === today ? 'today' : 'normal';
  return { text: day === today ? 'Today' : shortDay(day), tone };
}

export function sprintRange(sprint: Pick<Sprint, 'startDate' | 'endDate'>, today: string): string | null {
  const text = (date: string) => {
    const day = date.slice(0, 10);
    return day === today ? 'Today' : shortDay(day);
  };
  if (sprint.startDate && sprint.endDate) return `${text(sprint.startDate)} – ${text(sprint.endDate)}`;
  if (sprint.startDate) return `From ${text(sprint.startDate)}`;
  if (sprint.endDate) return `Until ${text(sprint.endDate)}`;
  return null;
}

/** The Complete sprint question's message for `unfinished` tasks not done. */
export function completeSprintMessage(unfinished: number): string {
  if (unfinished === 0) return 'Every task is done. Nice work!';
  const one = unfinished === 1;
  return `${unfinished} unfinished task${one ? ' stays' : 's stay'} in this sprint; move ${one ? 'it' : 'them'} to the next sprint from the task panel.`;
}

/** A story points entry: empty is null, a number is rounded into 0 … 1000, anything else is refused (undefined). */
export function parseStoryPoints(text: string): number | null | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return undefined;
  return Math.min(1000, Math.max(0, Math.round(value)));
}

/**
 * The quick add field once the title `sent` is saved: what was typed after it
 * while it saved stays; a field edited otherwise meanwhile is left as it is.
 */
export function textAfterAdd(now: string, sent: string): string {
  return now.startsWith(sent) ? now.slice(sent.length).trimStart() : now;
}

/** The status a task takes when the Sprint field moves it. */
export function statusAfterSprintMove(status: TaskStatus, sprintId: string | null): TaskStatus {
  if (sprintId === null) return 'BACKLOG';
  return status === 'BACKLOG' ? 'TODO' : status;
}

/** The filter of both layouts: "My tasks" and the search text over title and description. */
export function matchesFilter(task: Task, search: string, mine: boolean, selfId: string | undefined): boolean {
  if (mine && task.assignee?.id !== selfId) return false;
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  return task.title.toLowerCase().includes(needle) || (task.description ?? '').toLowerCase().includes(needle);
}

export const LAYOUT_KEY = 'scrum-layout';
export type Layout = 'board' | 'list';

export function storedLayout(): Layout {
  try {
    return localStorage.getItem(LAYOUT_KEY) === 'list' ? 'list' : 'board';
  } catch {
    return 'board';
  }
}
