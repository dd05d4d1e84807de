// The new conversation dialog's decisions: how a pick changes the picks in
// each mode, which users the search shows, and what is sent.

export type ConversationMode = 'DIRECT' | 'GROUP';

export interface UserRecord {
  readonly id: string;
  readonly fullName: string;
  readonly email: string;
  readonly avatarUrl: string | null;
}

/** Direct: the pick replaces the previous one. Group: a pick toggles, keeping the order picked. */
export function pick(mode: ConversationMode, picked: readonly string[], id: string): readonly string[] {
  if (mode === 'DIRECT') return [id];
  return picked.includes(id) ? picked.filter((other) => other !== id) : [...picked, id];
}

/** Users whose name or e-mail address holds the trimmed search text, ignoring case. */
export function matchingUsers(users: readonly UserRecord[], search: string): readonly UserRecord[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return users;
  return users.filter((user) => user.fullName.toLowerCase().includes(needle) || user.email.toLowerCase().includes(needle));
}

export type CreateRequest =
  | { readonly kind: 'nothing' }
  | { readonly kind: 'refused'; readonly error: string }
  | { readonly kind: 'send'; readonly body: { type: ConversationMode; name?: string; memberIds: string[] } };

/**
 * What "Start Conversation" does. A direct message carries no name; whether the
 * server answers an existing conversation with that person is its own choice,
 * and the dialog selects whatever id comes back.
 */
export function createRequest(mode: ConversationMode, name: string, picked: readonly string[]): CreateRequest {
  if (picked.length === 0) return { kind: 'nothing' };
  if (mode === 'DIRECT') return { kind: 'send', body: { type: 'DIRECT', memberIds: [...picked] } };
  const trimmed = name.trim();
  if (trimmed === '') return { kind: 'refused', error: 'Give the group a name.' };
  return { kind: 'send', body: { type: 'GROUP', name: trimmed, memberIds: [...picked] } };
}
