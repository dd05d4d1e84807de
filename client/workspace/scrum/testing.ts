import type { Task, TaskStatus } from './model';

/** A task of sprint `s-1` with the given status and order; `more` overrides any field. */
export const task = (id: string, status: TaskStatus, sortOrder: number, more: Partial<Task> = {}): Task => ({
  id,
  title: `Task ${id}`,
  description: null,
  status,
  priority: null,
  dueDate: null,
  storyPoints: null,
  sprintId: 's-1',
  sortOrder,
  assignee: null,
  ticket: null,
  ...more,
});
