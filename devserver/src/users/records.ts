import type { AppContext } from '../context.js';
import { fileUrl } from '../files/urls.js';
import { modulesFor } from './modules.js';

/** A row of the users table. */
export interface UserRow {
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

/** The address of a profile or group photo, or null when there is none. */
export function photoUrl(ctx: AppContext, storageName: string | null): string | null {
  return storageName ? fileUrl(ctx, storageName) : null;
}

export function userById(ctx: AppContext, userId: string): UserRow | undefined {
  return ctx.db.prepare('SELECT * FROM users WHERE id = ?').get(userId) as UserRow | undefined;
}

/** The active account of an address (a removed one keeps its row, but not its address's sign-in). */
export function activeUserByEmail(ctx: AppContext, email: string): UserRow | undefined {
  return ctx.db.prepare('SELECT * FROM users WHERE email = ? AND removed_at IS NULL').get(email) as UserRow | undefined;
}

/** The signed-in user record, every member the client reads. */
export function userRecord(ctx: AppContext, row: UserRow) {
  const company = ctx.db.prepare('SELECT name FROM companies WHERE id = ?').get(row.company_id) as { name: string };
  return {
    id: row.id,
    email: row.email,
    fullName: row.full_name,
    avatarUrl: photoUrl(ctx, row.avatar_name),
    role: row.role,
    modules: modulesFor(ctx.db, row.company_id, row.role),
    toursSeen: JSON.parse(row.tours_seen) as string[],
    chatSound: row.chat_sound,
    chatSoundVolume: row.chat_sound_volume,
    companyName: company.name,
  };
}
