import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { currentUser, type AppContext } from '../context.js';
import { badRequest, conflict, forbidden, notFound } from '../http/errors.js';
import { receiveUpload } from '../http/upload.js';
import { arrayOf, bool, id, oneOf, optional, parseBody, parseId, str } from '../http/validate.js';
import { commitPhoto, PHOTO_RULES } from '../users/photos.js';
import { photoUrl } from '../users/records.js';
import { CHAT } from '../auth/access.js';
import { channelForMember, channelRecord, memberIds, requireActive, requireGroupAdmin, type ChannelRow } from './records.js';

const MAX_GROUP_MEMBERS = 500;

/** The ids, all of active users of the company, or a 400 naming the problem. */
export function companyUserIds(ctx: AppContext, companyId: string, ids: string[]): string[] {
  const unique = [...new Set(ids)];
  if (unique.length === 0) return unique;
  const found = ctx.db
    .prepare(
      `SELECT id FROM users WHERE company_id = ? AND removed_at IS NULL
       AND id IN (SELECT value FROM json_each(?))`,
    )
    .all(companyId, JSON.stringify(unique)) as { id: string }[];
  if (found.length !== unique.length) throw badRequest('Some of the chosen people aren’t in your company.');
  return unique;
}

export function registerChannelRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.get('/api/chat/users', CHAT, async (request) => {
    const user = currentUser(request);
    const rows = db
      .prepare(
        `SELECT id, full_name, email, avatar_name FROM users
         WHERE company_id = ? AND removed_at IS NULL AND id <> ? ORDER BY full_name COLLATE NOCASE`,
      )
      .all(user.companyId, user.id) as { id: string; full_name: string; email: string; avatar_name: string | null }[];
    return {
      data: rows.map((row) => ({
        id: row.id,
        fullName: row.full_name,
        email: row.email,
        avatarUrl: photoUrl(ctx, row.avatar_name),
      })),
    };
  });

  app.get('/api/chat/channels', CHAT, async (request) => {
    const user = currentUser(request);
    const query = parseBody({ archived: optional(oneOf(['true', 'false'])) }, request.query);
    const archived = query.archived === 'true';
    const rows = db
      .prepare(
        `SELECT c.* FROM channels c JOIN channel_members cm ON cm.channel_id = c.id AND cm.user_id = ?
         WHERE ${archived ? "c.archived_at IS NOT NULL AND c.type = 'GROUP'" : 'c.archived_at IS NULL'}
         ORDER BY COALESCE((SELECT MAX(m.seq) FROM messages m WHERE m.channel_id = c.id), 0) DESC, c.created_at DESC`,
      )
      .all(user.id) as ChannelRow[];
    return { data: rows.map((row) => channelRecord(ctx, row, user.id)) };
  });

  app.post('/api/chat/channels', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const body = parseBody(
      {
        type: oneOf(['DIRECT', 'GROUP']),
        name: optional(str({ max: 80, trim: true })),
        memberIds: arrayOf(id, { max: MAX_GROUP_MEMBERS }),
      },
      request.body,
    );
    const others = companyUserIds(ctx, user.companyId, body.memberIds.filter((memberId) => memberId !== user.id));
    const now = ctx.stamp.next();

    if (body.type === 'DIRECT') {
      if (others.length !== 1) throw badRequest('A direct message is with exactly one other person.');
      const other = others[0]!;
      const directKey = [user.id, other].sort().join(':');
      const existing = db.prepare('SELECT * FROM channels WHERE direct_key = ?').get(directKey) as ChannelRow | undefined;
      if (existing) return { data: channelRecord(ctx, existing, user.id) };
      const channelId = randomUUID();
      db.transaction(() => {
        db.prepare(
          `INSERT INTO channels (id, company_id, type, direct_key, created_by, created_at) VALUES (?, ?, 'DIRECT', ?, ?, ?)`,
        ).run(channelId, user.companyId, directKey, user.id, now);
        const add = db.prepare('INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)');
        add.run(channelId, user.id, now);
        add.run(channelId, other, now);
      })();
      ctx.emit([user.id, other], 'channel_created', { channelId });
      const created = db.prepare('SELECT * FROM channels WHERE id = ?').get(channelId) as ChannelRow;
      return reply.code(201).send({ data: channelRecord(ctx, created, user.id) });
    }

    if (!body.name) throw badRequest('Give the group a name.');
    if (others.length === 0) throw badRequest('Add at least one person to the group.');
    const channelId = randomUUID();
    db.transaction(() => {
      db.prepare(
        `INSERT INTO channels (id, company_id, type, name, created_by, created_at) VALUES (?, ?, 'GROUP', ?, ?, ?)`,
      ).run(channelId, user.companyId, body.name, user.id, now);
      const add = db.prepare('INSERT INTO channel_members (channel_id, user_id, is_admin, joined_at) VALUES (?, ?, ?, ?)');
      add.run(channelId, user.id, 1, now);
      for (const other of others) add.run(channelId, other, 0, now);
    })();
    ctx.emit([user.id, ...others], 'channel_created', { channelId });
    const created = db.prepare('SELECT * FROM channels WHERE id = ?').get(channelId) as ChannelRow;
    return reply.code(201).send({ data: channelRecord(ctx, created, user.id) });
  });

  app.patch('/api/chat/channels/:channelId', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    const body = parseBody({ name: optional(str({ min: 1, max: 80, trim: true })), archived: optional(bool) }, request.body);
    if (body.name === undefined && body.archived === undefined) throw badRequest('Send a new name or an archived state.');
    requireGroupAdmin(ctx, channel, user.id);
    const restoring = body.archived === false;
    if (body.name !== undefined && channel.archived_at && !restoring) requireActive(channel);
    db.transaction(() => {
      if (body.archived !== undefined) {
        db.prepare('UPDATE channels SET archived_at = ? WHERE id = ?').run(body.archived ? ctx.stamp.nowIso() : null, channel.id);
      }
      if (body.name !== undefined) db.prepare('UPDATE channels SET name = ? WHERE id = ?').run(body.name, channel.id);
    })();
    ctx.emit(memberIds(ctx, channel.id), 'channel_updated', { channelId: channel.id });
    const updated = db.prepare('SELECT * FROM channels WHERE id = ?').get(channel.id) as ChannelRow;
    return { data: channelRecord(ctx, updated, user.id) };
  });

  app.post('/api/chat/channels/:channelId/read', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    db.prepare(
      `UPDATE channel_members SET last_read_seq = COALESCE((SELECT MAX(seq) FROM messages WHERE channel_id = ?), 0)
       WHERE channel_id = ? AND user_id = ?`,
    ).run(channel.id, channel.id, user.id);
    ctx.emit([user.id], 'channel_read', { channelId: channel.id });
    return { data: { channelId: channel.id, unreadCount: 0 } };
  });

  app.post('/api/chat/channels/:channelId/members', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    const body = parseBody({ userIds: arrayOf(id, { min: 1, max: MAX_GROUP_MEMBERS }) }, request.body);
    requireGroupAdmin(ctx, channel, user.id);
    requireActive(channel);
    const before = memberIds(ctx, channel.id);
    const added = companyUserIds(ctx, user.companyId, body.userIds).filter((userId) => !before.includes(userId));
    if (before.length + added.length > MAX_GROUP_MEMBERS) throw badRequest(`A group can have at most ${MAX_GROUP_MEMBERS} members.`);
    const now = ctx.stamp.nowIso();
    const lastSeq = (db.prepare('SELECT COALESCE(MAX(seq), 0) AS s FROM messages WHERE channel_id = ?').get(channel.id) as { s: number }).s;
    const insert = db.prepare(
      'INSERT INTO channel_members (channel_id, user_id, is_admin, joined_at, last_read_seq) VALUES (?, ?, 0, ?, ?)',
    );
    // New members start with nothing unread: the history is there to read, not to count.
    db.transaction(() => added.forEach((userId) => insert.run(channel.id, userId, now, lastSeq)))();
    if (added.length > 0) ctx.emit([...before, ...added], 'members_updated', { channelId: channel.id });
    return { data: { added } };
  });

  app.delete('/api/chat/channels/:channelId/members/:userId', CHAT, async (request) => {
    const user = currentUser(request);
    const params = request.params as { channelId: string; userId: string };
    const channel = channelForMember(ctx, parseId(params.channelId, 'channelId'), user.id);
    const targetId = parseId(params.userId, 'userId');
    if (channel.type !== 'GROUP') throw forbidden('You can’t leave a direct message.');
    requireActive(channel);
    if (targetId !== user.id) requireGroupAdmin(ctx, channel, user.id);
    const before = memberIds(ctx, channel.id);
    if (!before.includes(targetId)) throw notFound('That person isn’t in this group.');
    db.transaction(() => {
      db.prepare('DELETE FROM channel_members WHERE channel_id = ? AND user_id = ?').run(channel.id, targetId);
      // A group never ends up without an admin while it has members: the longest-standing member takes over.
      const { n } = db
        .prepare('SELECT COUNT(*) AS n FROM channel_members WHERE channel_id = ? AND is_admin = 1')
        .get(channel.id) as { n: number };
      if (n === 0) {
        db.prepare(
          `UPDATE channel_members SET is_admin = 1 WHERE channel_id = ? AND user_id =
           (SELECT user_id FROM channel_members WHERE channel_id = ? ORDER BY joined_at LIMIT 1)`,
        ).run(channel.id, channel.id);
      }
    })();
    ctx.emit(before, 'members_updated', { channelId: channel.id });
    return { data: { removed: targetId } };
  });

  app.patch('/api/chat/channels/:channelId/members/:userId', CHAT, async (request) => {
    const user = currentUser(request);
    const params = request.params as { channelId: string; userId: string };
    const channel = channelForMember(ctx, parseId(params.channelId, 'channelId'), user.id);
    const targetId = parseId(params.userId, 'userId');
    const body = parseBody({ isAdmin: bool }, request.body);
    requireGroupAdmin(ctx, channel, user.id);
    requireActive(channel);
    const members = memberIds(ctx, channel.id);
    if (!members.includes(targetId)) throw notFound('That person isn’t in this group.');
    if (!body.isAdmin) {
      const { n } = db
        .prepare('SELECT COUNT(*) AS n FROM channel_members WHERE channel_id = ? AND is_admin = 1 AND user_id <> ?')
        .get(channel.id, targetId) as { n: number };
      if (n === 0) throw conflict('A group needs at least one admin.');
    }
    db.prepare('UPDATE channel_members SET is_admin = ? WHERE channel_id = ? AND user_id = ?').run(
      body.isAdmin ? 1 : 0,
      channel.id,
      targetId,
    );
    ctx.emit(members, 'members_updated', { channelId: channel.id });
    return { data: { userId: targetId, isAdmin: body.isAdmin } };
  });

  app.post('/api/chat/channels/:channelId/avatar', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    requireGroupAdmin(ctx, channel, user.id);
    requireActive(channel);
    const file = await receiveUpload(request, ctx.files, PHOTO_RULES);
    // The upload took time: the rights and the current photo are read again as they are now.
    commitPhoto(ctx, file.storageName, () => {
      const now = channelForMember(ctx, channel.id, user.id);
      requireGroupAdmin(ctx, now, user.id);
      requireActive(now);
      db.prepare('UPDATE channels SET avatar_name = ? WHERE id = ?').run(file.storageName, channel.id);
      return now.avatar_name;
    });
    ctx.emit(memberIds(ctx, channel.id), 'channel_updated', { channelId: channel.id });
    return { data: { avatarUrl: photoUrl(ctx, file.storageName) } };
  });

  app.delete('/api/chat/channels/:channelId/avatar', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    requireGroupAdmin(ctx, channel, user.id);
    requireActive(channel);
    db.prepare('UPDATE channels SET avatar_name = NULL WHERE id = ?').run(channel.id);
    if (channel.avatar_name) ctx.files.remove(channel.avatar_name);
    ctx.emit(memberIds(ctx, channel.id), 'channel_updated', { channelId: channel.id });
    return { data: { avatarUrl: null } };
  });
}
