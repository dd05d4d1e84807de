import type { Channel, Member } from '../records';

// What the group settings dialog offers the signed-in user, from the channel
// record alone: `isAdmin` on the channel is the user's own admin right in this
// group, `isAdmin` on a member that member's. Company roles play no part. The
// server checks every request again; these only keep away what it would refuse.

export interface GroupRights {
  readonly archived: boolean;
  /** Photo, name and the add section. */
  readonly canEdit: boolean;
  /** "Archive group", "Restore group" or nothing. */
  readonly archiveAction: 'archive' | 'restore' | null;
}

export interface MemberActions {
  /** The admin toggle: its title, or none. */
  readonly admin: { readonly title: 'Make admin' | 'Remove admin'; readonly makeAdmin: boolean; readonly disabled: boolean } | null;
  /** Leaving (own row) or removing (others): its title, or none. */
  readonly removal: 'Leave group' | 'Remove member' | null;
}

export function groupRights(channel: Channel): GroupRights {
  const archived = channel.archivedAt !== null;
  const admin = channel.isAdmin;
  return {
    archived,
    canEdit: admin && !archived,
    archiveAction: admin ? (archived ? 'restore' : 'archive') : null,
  };
}

/**
 * The row buttons for `member`. An archived group offers none. The group's
 * only admin cannot lose the right (the group would be left without one), so
 * that toggle stays visible but disabled.
 */
export function memberActions(channel: Channel, member: Member, self: string): MemberActions {
  if (channel.archivedAt !== null) return { admin: null, removal: null };
  const own = member.id === self;
  const onlyAdmin = member.isAdmin && channel.members.filter((other) => other.isAdmin).length === 1;
  return {
    admin: channel.isAdmin
      ? { title: member.isAdmin ? 'Remove admin' : 'Make admin', makeAdmin: !member.isAdmin, disabled: onlyAdmin }
      : null,
    removal: own ? 'Leave group' : channel.isAdmin ? 'Remove member' : null,
  };
}

export const LEAVE_QUESTION = {
  title: 'Leave this group?',
  message: "You won't see new messages unless someone adds you back.",
  confirmLabel: 'Leave',
  danger: true,
} as const;

export const removeQuestion = (fullName: string) =>
  ({ title: `Remove ${fullName}?`, message: "They'll lose access to this group's messages.", confirmLabel: 'Remove', danger: true }) as const;

export const ARCHIVE_QUESTIONS = {
  archive: { title: 'Archive this group?', message: 'It will move out of your conversation list.', confirmLabel: 'Archive', danger: true },
  restore: { title: 'Restore this group?', message: 'It will move back to your conversation list.', confirmLabel: 'Restore', danger: true },
} as const;

/** The save button of the name field is usable only for a changed, non-empty name. */
export const canSaveName = (field: string, current: string | null, renaming: boolean) =>
  !renaming && field.trim() !== '' && field.trim() !== (current ?? '');

export const addButtonText = (picked: number) => (picked > 0 ? `Add ${picked}` : 'Add');
