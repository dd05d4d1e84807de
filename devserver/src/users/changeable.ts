import type { AppContext, SignedInUser } from '../context.js';
import { forbidden, notFound } from '../http/errors.js';
import type { UserRow } from './records.js';

/**
 * A member of the admin's company whom the admin may change: never a super admin, never
 * oneself. The one rule behind every change an admin makes to a member (role, removal,
 * monitoring). `what` completes "You can’t … yourself."
 */
export function memberToChange(ctx: AppContext, admin: SignedInUser, userId: string, what: string): UserRow {
  const row = ctx.db
    .prepare('SELECT * FROM users WHERE id = ? AND company_id = ? AND removed_at IS NULL')
    .get(userId, admin.companyId) as UserRow | undefined;
  if (!row) throw notFound('Member not found.');
  if (row.role === 'SUPER_ADMIN') throw forbidden('A super admin can’t be changed or removed.');
  if (row.id === admin.id) throw forbidden(`You can’t ${what} yourself.`);
  return row;
}
