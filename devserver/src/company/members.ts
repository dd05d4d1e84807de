import type { AppContext } from '../context.js';
import { isCompanyAdmin } from '../context.js';
import { memberIds } from '../chat/records.js';
import { photoUrl } from '../chat/records.js';

export const ROLE_KEYS = [
  'USER',
  'COMPANY_ADMIN',
  'HR_MANAGER',
  'FINANCE_MANAGER',
  'PROJECT_MANAGER',
  'SALES_REP',
  'ACCOUNT_MANAGER',
  'PURCHASE_MANAGER',
  'INVENTORY_MANAGER',
  'POS_MANAGER',
  'OJT_TRAINEE',
] as const;

export interface UserRecordRow {
  id: string;
  company_id: string;
  email: string;
  full_name: string;
  role: string;
  avatar_name: string | null;
  tours_seen: string;
  chat_sound: string | null;
  chat_sound_volume: number | null;
  monitoring_enabled: number;
  created_at: string;
  removed_at: string | null;
  scheduled_removal_at: string | null;
}

export function companyModules(ctx: AppContext, companyId: string): string[] {
  const row = ctx.db.prepare('SELECT modules FROM companies WHERE id = ?').get(companyId) as { modules: string };
  return JSON.parse(row.modules) as string[];
}

/** Modules a user may open: all of the company's for administrators, else their role's. */
export function modulesFor(ctx: AppContext, companyId: string, role: string): string[] {
  const all = companyModules(ctx, companyId);
  if (isCompanyAdmin(role)) return all;
  const allowed = new Set(
    (
      ctx.db.prepare('SELECT module FROM module_access WHERE company_id = ? AND role = ?').all(companyId, role) as {
        module: string;
      }[]
    ).map((row) => row.module),
  );
  return all.filter((module) => allowed.has(module));
}

/** The signed-in user record, every member the client reads. */
export function userRecord(ctx: AppContext, row: UserRecordRow) {
  const company = ctx.db.prepare('SELECT name FROM companies WHERE id = ?').get(row.company_id) as { name: string };
  return {
    id: row.id,
    email: row.email,
    fullName: row.full_name,
    avatarUrl: photoUrl(ctx, row.avatar_name),
    role: row.role,
    modules: modulesFor(ctx, row.company_id, row.role),
    toursSeen: JSON.parse(row.tours_seen) as string[],
    chatSound: row.chat_sound,
    chatSoundVolume: row.chat_sound_volume,
    companyName: company.name,
  };
}

export function memberRecord(row: UserRecordRow) {
  return {
    id: row.id,
    fullName: row.full_name,
    email: row.email,
    role: row.role,
    createdAt: row.created_at,
    scheduledRemovalAt: row.scheduled_removal_at,
  };
}

/** Takes a member out of the company: out of every group, every open stream closed. */
export function removeMember(ctx: AppContext, userId: string, at: string): void {
  const groups = (
    ctx.db
      .prepare(
        `SELECT cm.channel_id FROM channel_members cm JOIN channels c ON c.id = cm.channel_id
         WHERE cm.user_id = ? AND c.type = 'GROUP'`,
      )
      .all(userId) as { channel_id: string }[]
  ).map((row) => row.channel_id);
  const audiences = groups.map((channelId) => ({ channelId, members: memberIds(ctx, channelId) }));
  ctx.db.transaction(() => {
    ctx.db.prepare('UPDATE users SET removed_at = ?, scheduled_removal_at = NULL WHERE id = ?').run(at, userId);
    ctx.db.prepare('DELETE FROM channel_members WHERE user_id = ? AND channel_id IN (SELECT value FROM json_each(?))').run(
      userId,
      JSON.stringify(groups),
    );
    ctx.db.prepare('DELETE FROM push_subscriptions WHERE user_id = ?').run(userId);
    ctx.db.prepare('DELETE FROM push_devices WHERE user_id = ?').run(userId);
  })();
  for (const { channelId, members } of audiences) ctx.emit(members, 'members_updated', { channelId });
  ctx.hub.closeUser(userId);
}

/** The active user with the id, after carrying out a removal whose date has come. */
export function activeUser(ctx: AppContext, userId: string): UserRecordRow | null {
  const row = ctx.db.prepare('SELECT * FROM users WHERE id = ?').get(userId) as UserRecordRow | undefined;
  if (!row || row.removed_at) return null;
  if (row.scheduled_removal_at && row.scheduled_removal_at <= ctx.stamp.nowIso()) {
    removeMember(ctx, row.id, row.scheduled_removal_at);
    return null;
  }
  return row;
}

/** Carries out every removal of the company whose date has come. */
export function applyDueRemovals(ctx: AppContext, companyId: string): void {
  const due = ctx.db
    .prepare('SELECT id FROM users WHERE company_id = ? AND removed_at IS NULL AND scheduled_removal_at <= ?')
    .all(companyId, ctx.stamp.nowIso()) as { id: string }[];
  for (const { id } of due) activeUser(ctx, id);
}
