import type { AppContext } from '../context.js';
import { userById, type UserRow } from './records.js';

/** Takes a member out of the company: out of every group, push registrations dropped, every open stream closed. */
export function removeMember(ctx: AppContext, userId: string, at: string): void {
  const { db } = ctx;
  const groups = (
    db
      .prepare(
        `SELECT cm.channel_id FROM channel_members cm JOIN channels c ON c.id = cm.channel_id
         WHERE cm.user_id = ? AND c.type = 'GROUP'`,
      )
      .all(userId) as { channel_id: string }[]
  ).map((row) => row.channel_id);
  const membersOf = db.prepare('SELECT user_id FROM channel_members WHERE channel_id = ?');
  const audiences = groups.map((channelId) => ({
    channelId,
    members: (membersOf.all(channelId) as { user_id: string }[]).map((row) => row.user_id),
  }));
  db.transaction(() => {
    db.prepare('UPDATE users SET removed_at = ?, scheduled_removal_at = NULL WHERE id = ?').run(at, userId);
    db.prepare('DELETE FROM channel_members WHERE user_id = ? AND channel_id IN (SELECT value FROM json_each(?))').run(
      userId,
      JSON.stringify(groups),
    );
    db.prepare('DELETE FROM push_subscriptions WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM push_devices WHERE user_id = ?').run(userId);
  })();
  for (const { channelId, members } of audiences) ctx.emit(members, 'members_updated', { channelId });
  ctx.hub.closeUser(userId, 'You were removed from the company.');
}

/** The row's user while active; a removal whose date has come is carried out first, and then null. */
function stillActive(ctx: AppContext, row: UserRow | undefined, now: string): UserRow | null {
  if (!row || row.removed_at) return null;
  if (row.scheduled_removal_at && row.scheduled_removal_at <= now) {
    removeMember(ctx, row.id, row.scheduled_removal_at);
    return null;
  }
  return row;
}

/** The active user with the id, after carrying out a removal whose date has come. */
export function activeUser(ctx: AppContext, userId: string): UserRow | null {
  return stillActive(ctx, userById(ctx, userId), ctx.stamp.nowIso());
}

/**
 * The active user with the id, after carrying out every removal of their company whose date has
 * come: what each signed-in request needs, read with one statement while no removal is due.
 */
export function activeUserAfterDueRemovals(ctx: AppContext, userId: string): UserRow | null {
  const now = ctx.stamp.nowIso();
  const row = ctx.db
    .prepare(
      `SELECT u.*, EXISTS (SELECT 1 FROM users d WHERE d.company_id = u.company_id AND d.removed_at IS NULL
       AND d.scheduled_removal_at <= ?) AS removals_due FROM users u WHERE u.id = ?`,
    )
    .get(now, userId) as (UserRow & { removals_due: number }) | undefined;
  const user = stillActive(ctx, row, now);
  if (user && row?.removals_due === 1) applyDueRemovals(ctx, user.company_id);
  return user;
}

/** Carries out every removal of the company whose date has come. */
export function applyDueRemovals(ctx: AppContext, companyId: string): void {
  const due = ctx.db
    .prepare('SELECT id FROM users WHERE company_id = ? AND removed_at IS NULL AND scheduled_removal_at <= ?')
    .all(companyId, ctx.stamp.nowIso()) as { id: string }[];
  for (const { id } of due) activeUser(ctx, id);
}
