import type { AppContext } from '../context.js';
import { escapeHtml } from './page.js';

// The Projects stand-in's read-only view of a project: its connected board and that board's
// task lists, as the simulated Projects catalogue holds them.

interface TaskRow {
  sprint_id: string | null;
  ticket: string | null;
  title: string;
  status: string;
}

const LABELS: Record<string, string> = {
  BACKLOG: 'Backlog',
  TODO: 'To do',
  IN_PROGRESS: 'In progress',
  DONE: 'Done',
  PLANNED: 'Planned',
  ACTIVE: 'Active',
  COMPLETED: 'Completed',
};
const label = (status: string) => escapeHtml(LABELS[status] ?? status);

const taskList = (tasks: TaskRow[]) =>
  tasks.length === 0
    ? '<p class="hint">No tasks.</p>'
    : `<ul class="tasks">${tasks
        .map(
          (task) =>
            `<li><span class="ticket">${escapeHtml(task.ticket ?? '')}</span> ${escapeHtml(task.title)}<span class="status">${label(task.status)}</span></li>`,
        )
        .join('')}</ul>`;

/** A project of the company as a page title and body, or null when the company has no such project. */
export function projectView(ctx: AppContext, projectId: string, companyId: string): { title: string; body: string } | null {
  const project = ctx.db
    .prepare(
      `SELECT p.key, p.name, b.id AS board_id, b.name AS board_name FROM projects p
       LEFT JOIN boards b ON b.id = p.board_id WHERE p.id = ? AND p.company_id = ?`,
    )
    .get(projectId, companyId) as { key: string; name: string; board_id: string | null; board_name: string | null } | undefined;
  if (!project) return null;
  const title = `${project.key} · ${project.name}`;
  if (project.board_id === null) return { title, body: '<p>No board is connected to this project yet.</p>' };

  const sprints = ctx.db.prepare('SELECT id, name, status FROM sprints WHERE board_id = ? ORDER BY created_at').all(project.board_id) as {
    id: string;
    name: string;
    status: string;
  }[];
  const tasks = ctx.db
    .prepare('SELECT sprint_id, ticket, title, status FROM items WHERE board_id = ? ORDER BY created_at')
    .all(project.board_id) as TaskRow[];
  const sections = [
    ...sprints.map(
      (sprint) =>
        `<section><h2>${escapeHtml(sprint.name)} <small>${label(sprint.status)}</small></h2>${taskList(tasks.filter((t) => t.sprint_id === sprint.id))}</section>`,
    ),
    `<section><h2>Backlog</h2>${taskList(tasks.filter((t) => t.sprint_id === null))}</section>`,
  ];
  return { title, body: `<p>Board <b>${escapeHtml(project.board_name!)}</b></p>${sections.join('')}` };
}
