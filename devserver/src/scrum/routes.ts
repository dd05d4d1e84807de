import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { SCRUM } from '../auth/access.js';
import { currentUser, type AppContext, type SignedInUser } from '../context.js';
import { photoUrl } from '../users/records.js';
import { isCompanyAdmin } from '../users/roles.js';
import { badRequest, conflict, forbidden, notFound } from '../http/errors.js';
import { calendarDate, id, nullable, num, oneOf, optional, parseBody, parseId, str } from '../http/validate.js';

const TASK_STATUSES = ['BACKLOG', 'TODO', 'IN_PROGRESS', 'DONE'] as const;
const PRIORITIES = ['URGENT', 'HIGH', 'MEDIUM', 'LOW'] as const;
const SPRINT_STATUSES = ['PLANNED', 'ACTIVE', 'COMPLETED'] as const;
const SORT_LIMIT = 1_000_000;

interface BoardRow {
  id: string;
  company_id: string;
  name: string;
  created_by: string;
}
interface SprintRow {
  id: string;
  board_id: string;
  name: string;
  status: (typeof SPRINT_STATUSES)[number];
  start_date: string | null;
  end_date: string | null;
}
interface ItemRow {
  id: string;
  board_id: string;
  sprint_id: string | null;
  title: string;
  description: string | null;
  status: string;
  priority: string | null;
  due_date: string | null;
  story_points: number | null;
  sort_order: number;
  assignee_id: string | null;
  assignee_name: string | null;
  assignee_avatar: string | null;
  ticket: string | null;
}

const sprintRecord = (row: SprintRow) => ({
  id: row.id,
  name: row.name,
  status: row.status,
  startDate: row.start_date,
  endDate: row.end_date,
});

const ITEM_SELECT = `SELECT i.*, u.full_name AS assignee_name, u.avatar_name AS assignee_avatar
  FROM items i LEFT JOIN users u ON u.id = i.assignee_id`;

export function registerScrumRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  const boardRecord = (row: BoardRow) => {
    const project = db.prepare('SELECT id, key, name FROM projects WHERE board_id = ?').get(row.id) as
      | { id: string; key: string; name: string }
      | undefined;
    return { id: row.id, name: row.name, project: project ?? null };
  };
  const itemRecord = (row: ItemRow) => ({
    id: row.id,
    title: row.title,
    description: row.description,
    status: row.status,
    priority: row.priority,
    dueDate: row.due_date,
    storyPoints: row.story_points,
    sprintId: row.sprint_id,
    sortOrder: row.sort_order,
    assignee: row.assignee_id
      ? { id: row.assignee_id, fullName: row.assignee_name!, avatarUrl: photoUrl(ctx, row.assignee_avatar) }
      : null,
    ticket: row.ticket,
  });
  const boardOf = (user: SignedInUser, boardId: string) => {
    const row = db.prepare('SELECT * FROM boards WHERE id = ? AND company_id = ?').get(boardId, user.companyId) as
      | BoardRow
      | undefined;
    if (!row) throw notFound('Board not found.');
    return row;
  };
  const sprintOf = (user: SignedInUser, sprintId: string) => {
    const row = db
      .prepare('SELECT s.* FROM sprints s JOIN boards b ON b.id = s.board_id WHERE s.id = ? AND b.company_id = ?')
      .get(sprintId, user.companyId) as SprintRow | undefined;
    if (!row) throw notFound('Sprint not found.');
    return row;
  };
  const itemOf = (user: SignedInUser, itemId: string) => {
    const row = db
      .prepare(`${ITEM_SELECT} JOIN boards b ON b.id = i.board_id WHERE i.id = ? AND b.company_id = ?`)
      .get(itemId, user.companyId) as ItemRow | undefined;
    if (!row) throw notFound('Task not found.');
    return row;
  };
  const itemById = (itemId: string) => db.prepare(`${ITEM_SELECT} WHERE i.id = ?`).get(itemId) as ItemRow;
  const sprintOnBoard = (boardId: string, sprintId: string | null) => {
    if (sprintId === null) return;
    if (!db.prepare('SELECT 1 FROM sprints WHERE id = ? AND board_id = ?').get(sprintId, boardId)) {
      throw badRequest('sprintId must be a sprint of this board.');
    }
  };
  const assigneeInCompany = (user: SignedInUser, assigneeId: string | null) => {
    if (assigneeId === null) return;
    if (!db.prepare('SELECT 1 FROM users WHERE id = ? AND company_id = ? AND removed_at IS NULL').get(assigneeId, user.companyId)) {
      throw badRequest('assigneeId must be a member of your company.');
    }
  };
  const projectOptions = (user: SignedInUser) => ({
    available: true,
    projects: (
      db.prepare('SELECT id, key, name, board_id FROM projects WHERE company_id = ? ORDER BY key').all(user.companyId) as {
        id: string;
        key: string;
        name: string;
        board_id: string | null;
      }[]
    ).map((p) => ({ id: p.id, key: p.key, name: p.name, boardId: p.board_id })),
    spaces: db.prepare('SELECT id, name FROM spaces WHERE company_id = ? ORDER BY name').all(user.companyId),
  });
  /** Connecting gives every task of the board a ticket key of the project (the simulated sync). */
  const connect = (boardId: string, projectId: string) => {
    const project = db.prepare('SELECT key, next_ticket FROM projects WHERE id = ?').get(projectId) as {
      key: string;
      next_ticket: number;
    };
    let next = project.next_ticket;
    const untracked = db
      .prepare('SELECT id FROM items WHERE board_id = ? AND ticket IS NULL ORDER BY created_at')
      .all(boardId) as { id: string }[];
    const setTicket = db.prepare('UPDATE items SET ticket = ? WHERE id = ?');
    for (const item of untracked) setTicket.run(`${project.key}-${next++}`, item.id);
    db.prepare('UPDATE projects SET board_id = ?, next_ticket = ? WHERE id = ?').run(boardId, next, projectId);
  };
  const freeProject = (user: SignedInUser, projectId: string, boardId: string | null) => {
    const project = db.prepare('SELECT board_id FROM projects WHERE id = ? AND company_id = ?').get(projectId, user.companyId) as
      | { board_id: string | null }
      | undefined;
    if (!project) throw notFound('Project not found.');
    if (project.board_id && project.board_id !== boardId) throw conflict('That project is already connected to another board.');
  };
  const projectKeyFor = (companyId: string, name: string) => {
    const base = (name.toUpperCase().replace(/[^A-Z]/g, '').slice(0, 4) || 'PRJ').padEnd(2, 'X');
    let key = base;
    for (let n = 2; db.prepare('SELECT 1 FROM projects WHERE company_id = ? AND key = ?').get(companyId, key); n++) key = `${base}${n}`;
    return key;
  };

  app.get('/api/scrum/boards', SCRUM, async (request) => {
    const user = currentUser(request);
    const rows = db.prepare('SELECT * FROM boards WHERE company_id = ? ORDER BY created_at').all(user.companyId) as BoardRow[];
    return { data: rows.map(boardRecord) };
  });

  app.get('/api/scrum/project-options', SCRUM, async (request) => ({ data: projectOptions(currentUser(request)) }));

  app.post('/api/scrum/boards', SCRUM, async (request, reply) => {
    const user = currentUser(request);
    const body = parseBody({ name: optional(str({ max: 120, trim: true })), projectId: optional(id) }, request.body);
    let name = body.name ?? '';
    if (body.projectId) {
      freeProject(user, body.projectId, null);
      if (!name) name = (db.prepare('SELECT name FROM projects WHERE id = ?').get(body.projectId) as { name: string }).name;
    }
    if (!name) throw badRequest('Give the board a name.');
    const boardId = randomUUID();
    db.transaction(() => {
      db.prepare('INSERT INTO boards (id, company_id, name, created_by, created_at) VALUES (?, ?, ?, ?, ?)').run(
        boardId,
        user.companyId,
        name,
        user.id,
        ctx.stamp.next(),
      );
      if (body.projectId) connect(boardId, body.projectId);
    })();
    return reply.code(201).send({ data: boardRecord(boardOf(user, boardId)) });
  });

  app.post('/api/scrum/boards/:boardId/connect', SCRUM, async (request) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    const body = parseBody({ projectId: optional(id), newProjectSpaceId: optional(id) }, request.body);
    if ((body.projectId === undefined) === (body.newProjectSpaceId === undefined)) {
      throw badRequest('Send either projectId or newProjectSpaceId.');
    }
    const current = db.prepare('SELECT id FROM projects WHERE board_id = ?').get(board.id) as { id: string } | undefined;
    if (current && current.id !== body.projectId) throw conflict('This board is already connected. Disconnect it first.');
    db.transaction(() => {
      let projectId = body.projectId;
      if (projectId) {
        freeProject(user, projectId, board.id);
      } else {
        const space = db.prepare('SELECT id FROM spaces WHERE id = ? AND company_id = ?').get(body.newProjectSpaceId, user.companyId);
        if (!space) throw notFound('Space not found.');
        projectId = randomUUID();
        db.prepare('INSERT INTO projects (id, company_id, space_id, key, name) VALUES (?, ?, ?, ?, ?)').run(
          projectId,
          user.companyId,
          body.newProjectSpaceId,
          projectKeyFor(user.companyId, board.name),
          board.name,
        );
      }
      connect(board.id, projectId);
    })();
    return { data: boardRecord(board) };
  });

  app.post('/api/scrum/boards/:boardId/disconnect', SCRUM, async (request) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    db.prepare('UPDATE projects SET board_id = NULL WHERE board_id = ?').run(board.id);
    return { data: boardRecord(board) };
  });

  app.delete('/api/scrum/boards/:boardId', SCRUM, async (request) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    if (board.created_by !== user.id && !isCompanyAdmin(user.role)) {
      throw forbidden('Only the board’s creator or a company admin can delete it.');
    }
    db.transaction(() => {
      db.prepare('UPDATE projects SET board_id = NULL WHERE board_id = ?').run(board.id);
      db.prepare('DELETE FROM items WHERE board_id = ?').run(board.id);
      db.prepare('DELETE FROM sprints WHERE board_id = ?').run(board.id);
      db.prepare('DELETE FROM boards WHERE id = ?').run(board.id);
    })();
    return { data: { id: board.id } };
  });

  app.get('/api/scrum/boards/:boardId/sprints', SCRUM, async (request) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    const rows = db.prepare('SELECT * FROM sprints WHERE board_id = ? ORDER BY created_at').all(board.id) as SprintRow[];
    return { data: rows.map(sprintRecord) };
  });

  app.post('/api/scrum/boards/:boardId/sprints', SCRUM, async (request, reply) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    const body = parseBody(
      {
        name: str({ min: 1, max: 120, trim: true }),
        startDate: optional(nullable(calendarDate)),
        endDate: optional(nullable(calendarDate)),
      },
      request.body,
    );
    if (body.startDate && body.endDate && body.endDate < body.startDate) throw badRequest('endDate can’t be before startDate.');
    const sprintId = randomUUID();
    db.prepare(
      `INSERT INTO sprints (id, board_id, name, status, start_date, end_date, created_at) VALUES (?, ?, ?, 'PLANNED', ?, ?, ?)`,
    ).run(sprintId, board.id, body.name, body.startDate ?? null, body.endDate ?? null, ctx.stamp.next());
    return reply.code(201).send({ data: sprintRecord(sprintOf(user, sprintId)) });
  });

  app.patch('/api/scrum/sprints/:sprintId', SCRUM, async (request) => {
    const user = currentUser(request);
    const sprint = sprintOf(user, parseId((request.params as { sprintId: string }).sprintId, 'sprintId'));
    const body = parseBody(
      {
        status: optional(oneOf(SPRINT_STATUSES)),
        name: optional(str({ min: 1, max: 120, trim: true })),
        startDate: optional(nullable(calendarDate)),
        endDate: optional(nullable(calendarDate)),
      },
      request.body,
    );
    if (Object.keys(body).length === 0) throw badRequest('Send at least one field to change.');
    if (body.status && SPRINT_STATUSES.indexOf(body.status) < SPRINT_STATUSES.indexOf(sprint.status)) {
      throw conflict('A sprint moves forward only: planned, active, completed.');
    }
    const next = {
      name: body.name ?? sprint.name,
      status: body.status ?? sprint.status,
      start_date: body.startDate !== undefined ? body.startDate : sprint.start_date,
      end_date: body.endDate !== undefined ? body.endDate : sprint.end_date,
    };
    if (next.status === 'ACTIVE' && sprint.status === 'PLANNED' && !next.start_date) {
      next.start_date = ctx.stamp.nowIso().slice(0, 10);
    }
    db.prepare('UPDATE sprints SET name = ?, status = ?, start_date = ?, end_date = ? WHERE id = ?').run(
      next.name,
      next.status,
      next.start_date,
      next.end_date,
      sprint.id,
    );
    return { data: sprintRecord(sprintOf(user, sprint.id)) };
  });

  app.get('/api/scrum/boards/:boardId/items', SCRUM, async (request) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    const query = parseBody({ sprintId: optional(id) }, request.query);
    let rows: ItemRow[];
    if (query.sprintId === undefined) {
      rows = db.prepare(`${ITEM_SELECT} WHERE i.board_id = ? ORDER BY i.sort_order, i.created_at`).all(board.id) as ItemRow[];
    } else if (query.sprintId === 'backlog') {
      rows = db
        .prepare(`${ITEM_SELECT} WHERE i.board_id = ? AND i.sprint_id IS NULL ORDER BY i.sort_order, i.created_at`)
        .all(board.id) as ItemRow[];
    } else {
      sprintOnBoard(board.id, query.sprintId);
      rows = db
        .prepare(`${ITEM_SELECT} WHERE i.board_id = ? AND i.sprint_id = ? ORDER BY i.sort_order, i.created_at`)
        .all(board.id, query.sprintId) as ItemRow[];
    }
    return { data: rows.map(itemRecord) };
  });

  const itemFields = {
    title: optional(str({ min: 1, max: 300, trim: true })),
    status: optional(oneOf(TASK_STATUSES)),
    assigneeId: optional(nullable(id)),
    priority: optional(nullable(oneOf(PRIORITIES))),
    dueDate: optional(nullable(calendarDate)),
    storyPoints: optional(nullable(num({ min: 0, max: 1000, integer: true }))),
    sprintId: optional(nullable(id)),
    description: optional(nullable(str({ max: 20000 }))),
    sortOrder: optional(num({ min: -SORT_LIMIT, max: SORT_LIMIT, integer: true })),
  };

  app.post('/api/scrum/boards/:boardId/items', SCRUM, async (request, reply) => {
    const user = currentUser(request);
    const board = boardOf(user, parseId((request.params as { boardId: string }).boardId, 'boardId'));
    const body = parseBody(itemFields, request.body);
    if (!body.title) throw badRequest('title is required.');
    const sprintId = body.sprintId ?? null;
    sprintOnBoard(board.id, sprintId);
    assigneeInCompany(user, body.assigneeId ?? null);
    const status = body.status ?? (sprintId ? 'TODO' : 'BACKLOG');
    const { next } = db
      .prepare(
        `SELECT COALESCE(MAX(sort_order) + 1, 0) AS next FROM items WHERE board_id = ? AND status = ?
         AND sprint_id IS ?`,
      )
      .get(board.id, status, sprintId) as { next: number };
    const itemId = randomUUID();
    db.transaction(() => {
      const project = db.prepare('SELECT id, key, next_ticket FROM projects WHERE board_id = ?').get(board.id) as
        | { id: string; key: string; next_ticket: number }
        | undefined;
      db.prepare(
        `INSERT INTO items (id, board_id, sprint_id, title, description, status, priority, due_date, story_points,
         sort_order, assignee_id, ticket, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(
        itemId,
        board.id,
        sprintId,
        body.title,
        body.description?.trim() || null,
        status,
        body.priority ?? null,
        body.dueDate ? `${body.dueDate}T00:00:00.000Z` : null,
        body.storyPoints ?? null,
        body.sortOrder ?? Math.min(next, SORT_LIMIT),
        body.assigneeId ?? null,
        project ? `${project.key}-${project.next_ticket}` : null,
        ctx.stamp.next(),
      );
      if (project) db.prepare('UPDATE projects SET next_ticket = next_ticket + 1 WHERE id = ?').run(project.id);
    })();
    return reply.code(201).send({ data: itemRecord(itemById(itemId)) });
  });

  app.patch('/api/scrum/items/:itemId', SCRUM, async (request) => {
    const user = currentUser(request);
    const item = itemOf(user, parseId((request.params as { itemId: string }).itemId, 'itemId'));
    const patch = parseBody(itemFields, request.body);
    if (Object.keys(patch).length === 0) throw badRequest('Send at least one field to change.');
    if (patch.sprintId !== undefined) sprintOnBoard(item.board_id, patch.sprintId);
    if (patch.assigneeId !== undefined) assigneeInCompany(user, patch.assigneeId);
    const columns: Record<string, unknown> = {};
    if (patch.title !== undefined) columns.title = patch.title;
    if (patch.status !== undefined) columns.status = patch.status;
    if (patch.assigneeId !== undefined) columns.assignee_id = patch.assigneeId;
    if (patch.priority !== undefined) columns.priority = patch.priority;
    if (patch.dueDate !== undefined) columns.due_date = patch.dueDate ? `${patch.dueDate}T00:00:00.000Z` : null;
    if (patch.storyPoints !== undefined) columns.story_points = patch.storyPoints;
    if (patch.sprintId !== undefined) columns.sprint_id = patch.sprintId;
    if (patch.description !== undefined) columns.description = patch.description?.trim() || null;
    if (patch.sortOrder !== undefined) columns.sort_order = patch.sortOrder;
    // Column names come from the fixed list above, never from the request.
    const assignments = Object.keys(columns).map((column) => `${column} = @${column}`);
    db.prepare(`UPDATE items SET ${assignments.join(', ')} WHERE id = @id`).run({ ...columns, id: item.id });
    return { data: itemRecord(itemById(item.id)) };
  });

  app.delete('/api/scrum/items/:itemId', SCRUM, async (request) => {
    const user = currentUser(request);
    const item = itemOf(user, parseId((request.params as { itemId: string }).itemId, 'itemId'));
    db.prepare('DELETE FROM items WHERE id = ?').run(item.id);
    return { data: { id: item.id } };
  });
}
