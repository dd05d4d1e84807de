import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { currentUser, type AppContext } from '../context.js';
import { badRequest, forbidden, notFound } from '../http/errors.js';
import { arrayOf, id, object, optional, parseBody, parseId, str, type Check } from '../http/validate.js';
import { CHAT } from '../auth/access.js';
import { dropOrphanBlobs } from './blobs.js';
import {
  channelForMember,
  channelWithMembers,
  memberIds,
  messageById,
  messagePage,
  messagesAfter,
  PAGE_SIZE,
  requireActive,
  type ChannelRow,
  type MessageRecord,
} from './records.js';

export const MAX_BODY = 10_000;
const MAX_ATTACHMENTS = 20;
/** Older messages an `around` page holds before its message: about half a page, so it opens in the middle. */
const AROUND_OLDER = PAGE_SIZE / 2;

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
/** The id a sender's client gives its message, so that a repeated post is known as one. */
const clientId: Check<string> = (value, name) => {
  if (typeof value !== 'string' || !UUID_PATTERN.test(value)) throw badRequest(`${name} must be a UUID.`);
  return value.toLowerCase();
};

interface MessageTarget {
  id: string;
  channel_id: string;
  author_id: string;
  body: string | null;
}

/**
 * Posts a message into a channel: the one place that writes messages, used for sending
 * and for sharing. The caller has checked membership; attachments are rows to move in.
 */
type StoreMessage = (
  messageId: string,
  channelId: string,
  authorId: string,
  body: string | null,
  attachmentIds: string[],
  clientMessageId: string | null,
) => string;
/** Each server's message-storing transaction, made once: making one costs more than running it. */
const storing = new WeakMap<AppContext, StoreMessage>();

function messageStore(ctx: AppContext): StoreMessage {
  let store = storing.get(ctx);
  if (store === undefined) {
    const { db } = ctx;
    const insert = db.prepare('INSERT INTO messages (id, channel_id, author_id, body, created_at, client_message_id) VALUES (?, ?, ?, ?, ?, ?)');
    const earlier = db.prepare('SELECT id FROM messages WHERE channel_id = ? AND author_id = ? AND client_message_id = ?').pluck();
    const attach = db.prepare('UPDATE attachments SET message_id = ?, channel_id = ?, position = ?, created_at = ? WHERE id = ?');
    const markRead = db.prepare('UPDATE channel_members SET last_read_seq = ? WHERE channel_id = ? AND user_id = ?');
    store = db.transaction((messageId: string, channelId: string, authorId: string, body: string | null, attachmentIds: string[], clientMessageId: string | null) => {
      // Looked up and inserted in one transaction (and held by a unique index): one row per sender's client id.
      if (clientMessageId !== null) {
        const stored = earlier.get(channelId, authorId, clientMessageId) as string | undefined;
        if (stored !== undefined) return stored;
      }
      const { lastInsertRowid } = insert.run(messageId, channelId, authorId, body, ctx.stamp.next(), clientMessageId);
      attachmentIds.forEach((attachmentId, position) => attach.run(messageId, channelId, position, ctx.stamp.next(), attachmentId));
      // The author has read their own message.
      markRead.run(lastInsertRowid, channelId, authorId);
      return messageId;
    });
    storing.set(ctx, store);
  }
  return store;
}

/** Stores a message and tells the channel's members; `recipients` are those members, when the caller has them already. */
export function postMessage(
  ctx: AppContext,
  channel: ChannelRow,
  authorId: string,
  body: string | null,
  attachmentIds: string[],
  recipients: string[] = memberIds(ctx, channel.id),
): MessageRecord {
  return storeMessage(ctx, channel, authorId, body, attachmentIds, recipients, null).message;
}

/** `postMessage` with the sender's client id: a repeated id answers the stored message, told to nobody again. */
function storeMessage(
  ctx: AppContext,
  channel: ChannelRow,
  authorId: string,
  body: string | null,
  attachmentIds: string[],
  recipients: string[],
  clientMessageId: string | null,
): { message: MessageRecord; repeated: boolean } {
  const messageId = randomUUID();
  const storedId = messageStore(ctx)(messageId, channel.id, authorId, body, attachmentIds, clientMessageId);
  if (storedId !== messageId) return { message: messageById(ctx, storedId)!, repeated: true };
  const message = messageById(ctx, messageId, attachmentIds.length > 0)!;
  ctx.emit(recipients, 'message', message);
  ctx.push.messagePosted(channel, recipients, message);
  return { message, repeated: false };
}

/** The sender's message stored under their client's id in the channel, if any. */
function messageByClientId(ctx: AppContext, channelId: string, authorId: string, clientMessageId: string): MessageRecord | null {
  const stored = ctx.db
    .prepare('SELECT id FROM messages WHERE channel_id = ? AND author_id = ? AND client_message_id = ?')
    .pluck()
    .get(channelId, authorId, clientMessageId) as string | undefined;
  return stored === undefined ? null : messageById(ctx, stored);
}

function messageForMember(ctx: AppContext, messageId: string, userId: string): MessageTarget & { channel: ChannelRow } {
  const row = ctx.db
    .prepare(
      `SELECT m.id, m.channel_id, m.author_id, m.body FROM messages m
       JOIN channel_members cm ON cm.channel_id = m.channel_id AND cm.user_id = ? WHERE m.id = ?`,
    )
    .get(userId, messageId) as MessageTarget | undefined;
  if (!row) throw notFound('Message not found.');
  return { ...row, channel: channelForMember(ctx, row.channel_id, userId) };
}

/** Removes a message with its attachment rows, and tells the channel. */
export function deleteMessage(ctx: AppContext, messageId: string, channelId: string): void {
  const blobIds = (
    ctx.db.prepare('SELECT blob_id FROM attachments WHERE message_id = ?').all(messageId) as { blob_id: string }[]
  ).map((row) => row.blob_id);
  ctx.db.transaction(() => {
    ctx.db.prepare('DELETE FROM attachments WHERE message_id = ?').run(messageId);
    ctx.db.prepare('DELETE FROM messages WHERE id = ?').run(messageId);
  })();
  dropOrphanBlobs(ctx, blobIds);
  ctx.emit(memberIds(ctx, channelId), 'message_deleted', { id: messageId, channelId });
}

/**
 * The page after a message (`after`), or around it (`around`: the older half of a page, the
 * message, then newer ones), oldest first, saying whether there is more on either side.
 */
function messageWindow(ctx: AppContext, channelId: string, seq: number, cursor: 'after' | 'around') {
  // A whole older page is read, so one more than the half it keeps tells whether there are older ones.
  const olderPage = cursor === 'around' ? messagePage(ctx, channelId, seq) : [];
  const older = olderPage.slice(-AROUND_OLDER);
  const newer = messagesAfter(ctx, channelId, seq, PAGE_SIZE - older.length + 1, cursor === 'around');
  const hasNewer = newer.length > PAGE_SIZE - older.length;
  const data = [...older, ...newer.slice(0, PAGE_SIZE - older.length)];
  if (cursor === 'after') return { data, hasNewer };
  return { data, hasOlder: olderPage.length > older.length, hasNewer };
}

export function registerMessageRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  app.get('/api/chat/channels/:channelId/messages', CHAT, async (request) => {
    const user = currentUser(request);
    const channel = channelForMember(ctx, parseId((request.params as { channelId: string }).channelId), user.id);
    const query = parseBody({ before: optional(id), after: optional(id), around: optional(id) }, request.query);
    const cursors = (['before', 'after', 'around'] as const).filter((name) => query[name] !== undefined);
    if (cursors.length > 1) throw badRequest('Send one of before, after and around.');
    const cursor = cursors[0];
    if (cursor === undefined) return { data: messagePage(ctx, channel.id, null) };
    const row = db.prepare('SELECT seq FROM messages WHERE id = ? AND channel_id = ?').get(query[cursor], channel.id) as { seq: number } | undefined;
    if (!row) throw badRequest(`${cursor} must be the id of a message in this conversation.`);
    if (cursor === 'before') return { data: messagePage(ctx, channel.id, row.seq) };
    return messageWindow(ctx, channel.id, row.seq, cursor);
  });

  app.post('/api/chat/channels/:channelId/messages', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const channelId = parseId((request.params as { channelId: string }).channelId);
    const { channel, memberIds: recipients } = channelWithMembers(ctx, channelId, user.id);
    const body = parseBody(
      {
        body: optional(str({ max: MAX_BODY })),
        attachments: optional(arrayOf(object({ id }), { max: MAX_ATTACHMENTS })),
        clientMessageId: optional(clientId),
      },
      request.body,
    );
    const clientMessageId = body.clientMessageId ?? null;
    // A repeat of a post that was stored (its answer lost on the way): its attachments are no longer new uploads.
    const repeated = clientMessageId === null ? null : messageByClientId(ctx, channel.id, user.id, clientMessageId);
    if (repeated !== null) return reply.code(200).send({ data: repeated });
    requireActive(channel);
    const text = body.body?.trim() || null;
    const attachmentIds = [...new Set((body.attachments ?? []).map((entry) => entry.id))];
    if (attachmentIds.length !== (body.attachments ?? []).length) throw badRequest('An attachment is listed twice.');
    if (!text && attachmentIds.length === 0) throw badRequest('Write a message or attach a file.');
    if (attachmentIds.length > 0) {
      // Only the sender's own uploads that have not been sent yet can go with a message.
      const { n } = db
        .prepare(
          `SELECT COUNT(*) AS n FROM attachments WHERE id IN (SELECT value FROM json_each(?))
           AND shared_by = ? AND company_id = ? AND origin = 'chat' AND message_id IS NULL`,
        )
        .get(JSON.stringify(attachmentIds), user.id, user.companyId) as { n: number };
      if (n !== attachmentIds.length) throw badRequest('An attachment isn’t one of your new uploads. Upload it again.');
    }
    // Counted once the post would be stored: a repeat of a stored one (above) costs nothing.
    ctx.postingLimit?.take(user.id);
    const stored = storeMessage(ctx, channel, user.id, text, attachmentIds, recipients, clientMessageId);
    return reply.code(stored.repeated ? 200 : 201).send({ data: stored.message });
  });

  app.patch('/api/chat/messages/:messageId', CHAT, async (request) => {
    const user = currentUser(request);
    const message = messageForMember(ctx, parseId((request.params as { messageId: string }).messageId), user.id);
    const body = parseBody({ body: str({ min: 1, max: MAX_BODY, trim: true }) }, request.body);
    if (message.author_id !== user.id) throw forbidden('You can only edit your own messages.');
    requireActive(message.channel);
    db.prepare('UPDATE messages SET body = ?, edited_at = ? WHERE id = ?').run(body.body, ctx.stamp.nowIso(), message.id);
    const edited = messageById(ctx, message.id)!;
    ctx.emit(memberIds(ctx, message.channel_id), 'message_edited', edited);
    return { data: edited };
  });

  app.delete('/api/chat/messages/:messageId', CHAT, async (request) => {
    const user = currentUser(request);
    const message = messageForMember(ctx, parseId((request.params as { messageId: string }).messageId), user.id);
    if (message.author_id !== user.id) throw forbidden('You can only delete your own messages.');
    requireActive(message.channel);
    deleteMessage(ctx, message.id, message.channel_id);
    return { data: { id: message.id } };
  });
}
