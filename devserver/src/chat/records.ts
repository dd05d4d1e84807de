import type { AppContext } from '../context.js';
import { fileUrl } from '../files/urls.js';
import { notFound, forbidden } from '../http/errors.js';
import { photoUrl } from '../users/records.js';

/** JSON records of chat data, in the shape the client reads. */

export interface ChannelRow {
  id: string;
  company_id: string;
  type: 'GROUP' | 'DIRECT';
  name: string | null;
  avatar_name: string | null;
  archived_at: string | null;
  created_at: string;
}

export interface MessageRow {
  seq: number;
  id: string;
  channel_id: string;
  author_id: string;
  author_name: string;
  author_avatar: string | null;
  body: string | null;
  created_at: string;
  edited_at: string | null;
  client_message_id: string | null;
}

interface AttachmentRow {
  id: string;
  message_id: string | null;
  file_name: string;
  mime_type: string;
  size_bytes: number;
  storage_name: string;
}

export function attachmentRecord(ctx: AppContext, row: AttachmentRow) {
  return {
    id: row.id,
    fileName: row.file_name,
    mimeType: row.mime_type,
    sizeBytes: row.size_bytes,
    fileUrl: fileUrl(ctx, row.storage_name),
  };
}

export const MESSAGE_COLUMNS = `m.seq, m.id, m.channel_id, m.author_id, u.full_name AS author_name,
  u.avatar_name AS author_avatar, m.body, m.created_at, m.edited_at, m.client_message_id`;

/** The attachment rows of the messages, in their order within each message. */
function attachmentRows(ctx: AppContext, messageIds: string[]): AttachmentRow[] {
  return ctx.db
    .prepare(
      `SELECT a.id, a.message_id, a.file_name, b.mime_type, b.size_bytes, b.storage_name
       FROM attachments a JOIN blobs b ON b.id = a.blob_id
       WHERE a.message_id IN (SELECT value FROM json_each(?)) ORDER BY a.position, a.created_at`,
    )
    .all(JSON.stringify(messageIds)) as AttachmentRow[];
}

/** The messages' records; `withAttachments` false when none of them can have any, which spares looking. */
export function messageRecords(ctx: AppContext, rows: MessageRow[], withAttachments = true) {
  if (rows.length === 0) return [];
  const attachments = withAttachments ? attachmentRows(ctx, rows.map((row) => row.id)) : [];
  const byMessage = new Map<string, ReturnType<typeof attachmentRecord>[]>();
  for (const row of attachments) {
    const list = byMessage.get(row.message_id!) ?? [];
    list.push(attachmentRecord(ctx, row));
    byMessage.set(row.message_id!, list);
  }
  return rows.map((row) => ({
    id: row.id,
    channelId: row.channel_id,
    author: { id: row.author_id, fullName: row.author_name, avatarUrl: photoUrl(ctx, row.author_avatar) },
    body: row.body,
    attachments: byMessage.get(row.id) ?? [],
    createdAt: row.created_at,
    editedAt: row.edited_at,
    // Only on messages whose sender's client gave one, so records of other messages keep their shape.
    ...(row.client_message_id !== null ? { clientMessageId: row.client_message_id } : {}),
  }));
}

export type MessageRecord = ReturnType<typeof messageRecords>[number];

/** The message's record; `withAttachments` false for one known to have none (just posted without any). */
export function messageById(ctx: AppContext, messageId: string, withAttachments = true): MessageRecord | null {
  const row = ctx.db
    .prepare(`SELECT ${MESSAGE_COLUMNS} FROM messages m JOIN users u ON u.id = m.author_id WHERE m.id = ?`)
    .get(messageId) as MessageRow | undefined;
  return row ? messageRecords(ctx, [row], withAttachments)[0]! : null;
}

export const PAGE_SIZE = 50;

/** The page of messages older than `beforeSeq` (or the newest page), oldest first. */
export function messagePage(ctx: AppContext, channelId: string, beforeSeq: number | null): MessageRecord[] {
  const rows = ctx.db
    .prepare(
      `SELECT ${MESSAGE_COLUMNS} FROM messages m JOIN users u ON u.id = m.author_id
       WHERE m.channel_id = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?`,
    )
    .all(channelId, beforeSeq ?? Number.MAX_SAFE_INTEGER, PAGE_SIZE) as MessageRow[];
  return messageRecords(ctx, rows.reverse());
}

/** Up to `limit` messages newer than `afterSeq` (from `afterSeq` itself with `inclusive`), oldest first. */
export function messagesAfter(ctx: AppContext, channelId: string, afterSeq: number, limit: number, inclusive = false): MessageRecord[] {
  const rows = ctx.db
    .prepare(
      `SELECT ${MESSAGE_COLUMNS} FROM messages m JOIN users u ON u.id = m.author_id
       WHERE m.channel_id = ? AND m.seq ${inclusive ? '>=' : '>'} ? ORDER BY m.seq LIMIT ?`,
    )
    .all(channelId, afterSeq, limit) as MessageRow[];
  return messageRecords(ctx, rows);
}

interface MemberRow {
  user_id: string;
  full_name: string;
  avatar_name: string | null;
  is_admin: number;
}

export function memberIds(ctx: AppContext, channelId: string): string[] {
  return (ctx.db.prepare('SELECT user_id FROM channel_members WHERE channel_id = ?').all(channelId) as { user_id: string }[]).map(
    (row) => row.user_id,
  );
}

/** A channel as the signed-in user sees it: members, own unread count, last message. */
export function channelRecord(ctx: AppContext, channel: ChannelRow, viewerId: string) {
  const members = ctx.db
    .prepare(
      `SELECT cm.user_id, u.full_name, u.avatar_name, cm.is_admin FROM channel_members cm
       JOIN users u ON u.id = cm.user_id WHERE cm.channel_id = ? ORDER BY cm.joined_at, u.full_name`,
    )
    .all(channel.id) as MemberRow[];
  const own = ctx.db
    .prepare('SELECT is_admin, last_read_seq FROM channel_members WHERE channel_id = ? AND user_id = ?')
    .get(channel.id, viewerId) as { is_admin: number; last_read_seq: number } | undefined;
  const { n: unreadCount } = ctx.db
    .prepare('SELECT COUNT(*) AS n FROM messages WHERE channel_id = ? AND seq > ? AND author_id <> ?')
    .get(channel.id, own?.last_read_seq ?? 0, viewerId) as { n: number };
  const lastRow = ctx.db
    .prepare(
      `SELECT ${MESSAGE_COLUMNS} FROM messages m JOIN users u ON u.id = m.author_id
       WHERE m.channel_id = ? ORDER BY m.seq DESC LIMIT 1`,
    )
    .get(channel.id) as MessageRow | undefined;
  return {
    id: channel.id,
    type: channel.type,
    name: channel.name,
    avatarUrl: photoUrl(ctx, channel.avatar_name),
    members: members.map((m) => ({
      id: m.user_id,
      fullName: m.full_name,
      avatarUrl: photoUrl(ctx, m.avatar_name),
      isAdmin: m.is_admin === 1,
    })),
    unreadCount,
    lastMessage: lastRow ? messageRecords(ctx, [lastRow])[0]! : null,
    archivedAt: channel.archived_at,
    isAdmin: own?.is_admin === 1,
    createdAt: channel.created_at,
  };
}

const MEMBER_CHANNEL = `FROM channels c JOIN channel_members cm ON cm.channel_id = c.id WHERE c.id = ? AND cm.user_id = ?`;

function foundForMember<T>(row: T | undefined): T {
  if (!row) throw notFound('Conversation not found.');
  return row;
}

/** The channel with the id, when the user belongs to it; 404 otherwise (no leak of other companies' ids). */
export function channelForMember(ctx: AppContext, channelId: string, userId: string): ChannelRow {
  return foundForMember(ctx.db.prepare(`SELECT c.* ${MEMBER_CHANNEL}`).get(channelId, userId) as ChannelRow | undefined);
}

/** As `channelForMember`, with the ids of every member in the same read: what posting a message needs. */
export function channelWithMembers(ctx: AppContext, channelId: string, userId: string): { channel: ChannelRow; memberIds: string[] } {
  const row = foundForMember(
    ctx.db
      .prepare(
        `SELECT c.*, (SELECT json_group_array(user_id) FROM channel_members WHERE channel_id = c.id) AS member_ids
         ${MEMBER_CHANNEL}`,
      )
      .get(channelId, userId) as (ChannelRow & { member_ids: string }) | undefined,
  );
  const { member_ids: memberIds, ...channel } = row;
  return { channel, memberIds: JSON.parse(memberIds) as string[] };
}

export function isGroupAdmin(ctx: AppContext, channelId: string, userId: string): boolean {
  const row = ctx.db
    .prepare('SELECT is_admin FROM channel_members WHERE channel_id = ? AND user_id = ?')
    .get(channelId, userId) as { is_admin: number } | undefined;
  return row?.is_admin === 1;
}

export function requireGroupAdmin(ctx: AppContext, channel: ChannelRow, userId: string): void {
  if (channel.type !== 'GROUP') throw forbidden('Direct messages have no settings.');
  if (!isGroupAdmin(ctx, channel.id, userId)) throw forbidden('Only group admins can do that.');
}

export function requireActive(channel: ChannelRow): void {
  if (channel.archived_at) throw forbidden('This group is archived. Restore it first.');
}
