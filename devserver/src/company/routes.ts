import { randomUUID } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { closeStreamsWithoutChat, COMPANY_ADMIN } from '../auth/access.js';
import { currentUser, type AppContext } from '../context.js';
import { badRequest, conflict, notFound } from '../http/errors.js';
import { arrayOf, bool, email, isoTime, object, oneOf, optional, parseBody, parseId, str } from '../http/validate.js';
import { removeMember } from '../users/active.js';
import { memberToChange } from '../users/changeable.js';
import { companyModules } from '../users/modules.js';
import type { UserRow } from '../users/records.js';
import { ROLE_KEYS } from '../users/roles.js';
import { memberRecord } from './members.js';

const INVITE_LIFETIME_MS = 7 * 24 * 60 * 60 * 1000;

export function registerCompanyRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  const admin = currentUser;
  const changeableMember = (request: FastifyRequest, what: string) => {
    const user = admin(request);
    const userId = parseId((request.params as { userId: string }).userId, 'userId');
    return { user, row: memberToChange(ctx, user, userId, what) };
  };
  const memberById = (userId: string) => memberRecord(db.prepare('SELECT * FROM users WHERE id = ?').get(userId) as UserRow);
  const inviteRecord = (row: { id: string; email: string; role: string; expires_at: string }) => ({
    id: row.id,
    email: row.email,
    role: row.role,
    expiresAt: row.expires_at,
    expired: row.expires_at <= ctx.stamp.nowIso(),
  });
  const moduleAccess = (companyId: string) => {
    const modules = companyModules(db, companyId);
    const access: Record<string, string[]> = Object.fromEntries(ROLE_KEYS.map((role) => [role, []]));
    const rows = db.prepare('SELECT role, module FROM module_access WHERE company_id = ?').all(companyId) as {
      role: string;
      module: string;
    }[];
    for (const row of rows) if (access[row.role] && modules.includes(row.module)) access[row.role]!.push(row.module);
    for (const role of ROLE_KEYS) access[role]!.sort((a, b) => modules.indexOf(a) - modules.indexOf(b));
    return { roles: [...ROLE_KEYS], modules, access };
  };

  app.get('/api/company/members', COMPANY_ADMIN, async (request) => {
    const user = admin(request);
    const rows = db
      .prepare('SELECT * FROM users WHERE company_id = ? AND removed_at IS NULL ORDER BY created_at, full_name')
      .all(user.companyId) as UserRow[];
    return { data: rows.map(memberRecord) };
  });

  app.patch('/api/company/members/:userId/role', COMPANY_ADMIN, async (request) => {
    const body = parseBody({ role: oneOf(ROLE_KEYS) }, request.body);
    const { row } = changeableMember(request, 'change the role of');
    db.prepare('UPDATE users SET role = ? WHERE id = ?').run(body.role, row.id);
    closeStreamsWithoutChat(ctx, row.company_id);
    return { data: memberById(row.id) };
  });

  app.post('/api/company/members/:userId/remove', COMPANY_ADMIN, async (request) => {
    const body = parseBody({ scheduledFor: optional(isoTime) }, request.body);
    const { row } = changeableMember(request, 'remove');
    if (body.scheduledFor === undefined) {
      removeMember(ctx, row.id, ctx.stamp.nowIso());
      return { data: { removed: true } };
    }
    if (body.scheduledFor <= ctx.stamp.nowIso()) throw badRequest('scheduledFor must be in the future.');
    db.prepare('UPDATE users SET scheduled_removal_at = ? WHERE id = ?').run(body.scheduledFor, row.id);
    return { data: { removed: false, member: memberById(row.id) } };
  });

  app.post('/api/company/members/:userId/cancel-removal', COMPANY_ADMIN, async (request) => {
    const { row } = changeableMember(request, 'cancel a removal of');
    if (!row.scheduled_removal_at) throw conflict('No removal is scheduled for this member.');
    db.prepare('UPDATE users SET scheduled_removal_at = NULL WHERE id = ?').run(row.id);
    return { data: memberById(row.id) };
  });

  app.get('/api/company/invites', COMPANY_ADMIN, async (request) => {
    const user = admin(request);
    const rows = db
      .prepare('SELECT * FROM invites WHERE company_id = ? ORDER BY created_at DESC')
      .all(user.companyId) as { id: string; email: string; role: string; expires_at: string }[];
    return { data: rows.map(inviteRecord) };
  });

  app.post('/api/company/invites', COMPANY_ADMIN, async (request, reply) => {
    const user = admin(request);
    const body = parseBody({ email, role: oneOf(ROLE_KEYS) }, request.body);
    // Only a member of this company is refused: whether an address has an account elsewhere is
    // not this company's business, so such an invitation is made like any other (and waits).
    // A removed member's address is free again and joins afresh.
    const member = db.prepare('SELECT 1 FROM users WHERE email = ? AND company_id = ? AND removed_at IS NULL').get(body.email, user.companyId);
    if (member) throw conflict('That person is already in your company.');
    const inviteId = randomUUID();
    db.transaction(() => {
      // A new invitation for the same address replaces the earlier one.
      db.prepare('DELETE FROM invites WHERE company_id = ? AND email = ?').run(user.companyId, body.email);
      db.prepare(
        'INSERT INTO invites (id, company_id, email, role, expires_at, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
      ).run(
        inviteId,
        user.companyId,
        body.email,
        body.role,
        new Date(ctx.clock.now() + INVITE_LIFETIME_MS).toISOString(),
        user.id,
        ctx.stamp.next(),
      );
    })();
    ctx.log(`Invitation for ${body.email} (${body.role}): they can now sign in with an e-mailed code.`);
    const row = db.prepare('SELECT * FROM invites WHERE id = ?').get(inviteId) as {
      id: string;
      email: string;
      role: string;
      expires_at: string;
    };
    return reply.code(201).send({ data: inviteRecord(row) });
  });

  app.delete('/api/company/invites/:inviteId', COMPANY_ADMIN, async (request) => {
    const user = admin(request);
    const inviteId = parseId((request.params as { inviteId: string }).inviteId, 'inviteId');
    const { changes } = db.prepare('DELETE FROM invites WHERE id = ? AND company_id = ?').run(inviteId, user.companyId);
    if (changes === 0) throw notFound('Invite not found.');
    return { data: { id: inviteId } };
  });

  app.get('/api/company/module-access', COMPANY_ADMIN, async (request) => ({ data: moduleAccess(admin(request).companyId) }));

  app.put('/api/company/module-access', COMPANY_ADMIN, async (request) => {
    const user = admin(request);
    const modules = companyModules(db, user.companyId);
    const body = parseBody(
      {
        access: arrayOf(
          object({ role: oneOf(ROLE_KEYS), module: str({ min: 1, max: 64 }), allowed: bool }),
          { max: ROLE_KEYS.length * 64 },
        ),
      },
      request.body,
    );
    for (const change of body.access) {
      if (!modules.includes(change.module)) throw badRequest(`${change.module} isn’t one of your company’s modules.`);
    }
    const grant = db.prepare('INSERT OR IGNORE INTO module_access (company_id, role, module) VALUES (?, ?, ?)');
    const revoke = db.prepare('DELETE FROM module_access WHERE company_id = ? AND role = ? AND module = ?');
    db.transaction(() => {
      for (const change of body.access) (change.allowed ? grant : revoke).run(user.companyId, change.role, change.module);
    })();
    closeStreamsWithoutChat(ctx, user.companyId);
    return { data: moduleAccess(user.companyId) };
  });
}
