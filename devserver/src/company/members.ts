import type { UserRow } from '../users/records.js';

/** A member as the company pages list them. */
export function memberRecord(row: UserRow) {
  return {
    id: row.id,
    fullName: row.full_name,
    email: row.email,
    role: row.role,
    createdAt: row.created_at,
    scheduledRemovalAt: row.scheduled_removal_at,
  };
}
