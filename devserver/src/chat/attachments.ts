import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import type { FastifyInstance, FastifyReply } from 'fastify';
import { currentUser, type AppContext, type SignedInUser } from '../context.js';
import { forbidden, notFound } from '../http/errors.js';
import { receiveUpload, type ReceivedFile } from '../http/upload.js';
import { arrayOf, id, isoTime, oneOf, optional, parseBody, parseId, str } from '../http/validate.js';
import { deleteMessage, postMessage } from './messages.js';
import { CHAT } from '../auth/access.js';
import { contentKindOfFile } from '../files/contentKinds.js';
import { extensionFor } from '../files/mediaTypes.js';
import { fileUrl } from '../files/urls.js';
import { dropOrphanBlobs } from './blobs.js';
import { scheduleUnsentSweep, sweepUnsentUploads } from './unsent.js';
import { confirmMediaType, formatSize, policyForRole, resolveMediaType } from './policy.js';
import { attachmentRecord, channelForMember, messageById, memberIds, requireActive, type ChannelRow } from './records.js';

export const LIBRARY_PAGE_SIZE = 30;
const MAX_SHARE_TARGETS = 20;
const MAX_SHARE_MESSAGE = 4000;
const DECK_TYPES = new Set([
  'application/vnd.ms-powerpoint',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
]);

interface AttachmentAccessRow {
  id: string;
  blob_id: string;
  file_name: string;
  origin: 'chat' | 'library';
  message_id: string | null;
  channel_id: string | null;
  shared_by: string;
  shared_by_name: string;
  created_at: string;
  mime_type: string;
  size_bytes: number;
  storage_name: string;
  owner_id: string;
}

/** Rows a user may see: those in their conversations, and their own not-yet-shared uploads. */
const VISIBLE = `a.company_id = @companyId AND (
  (a.message_id IS NOT NULL AND a.channel_id IN (SELECT channel_id FROM channel_members WHERE user_id = @userId))
  OR (a.channel_id IS NULL AND a.shared_by = @userId))`;

const ACCESS_COLUMNS = `a.id, a.blob_id, a.file_name, a.origin, a.message_id, a.channel_id, a.shared_by,
  u.full_name AS shared_by_name, a.created_at, b.mime_type, b.size_bytes, b.storage_name, b.owner_id`;

function visibleAttachment(ctx: AppContext, user: SignedInUser, attachmentId: string): AttachmentAccessRow {
  const row = ctx.db
    .prepare(
      `SELECT ${ACCESS_COLUMNS} FROM attachments a JOIN blobs b ON b.id = a.blob_id JOIN users u ON u.id = a.shared_by
       WHERE a.id = @attachmentId AND ${VISIBLE}`,
    )
    .get({ attachmentId, companyId: user.companyId, userId: user.id }) as AttachmentAccessRow | undefined;
  if (!row) throw notFound('File not found.');
  return row;
}

function storeUpload(ctx: AppContext, user: SignedInUser, file: ReceivedFile, origin: 'chat' | 'library') {
  const blobId = randomUUID();
  const attachmentId = randomUUID();
  const createdAt = ctx.stamp.next();
  ctx.db.transaction(() => {
    ctx.db
      .prepare(
        `INSERT INTO blobs (id, company_id, owner_id, storage_name, size_bytes, mime_type, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(blobId, user.companyId, user.id, file.storageName, file.sizeBytes, file.mimeType, createdAt);
    ctx.db
      .prepare(
        `INSERT INTO attachments (id, blob_id, company_id, file_name, origin, shared_by, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(attachmentId, blobId, user.companyId, file.fileName, origin, user.id, createdAt);
  })();
  return {
    id: attachmentId,
    fileName: file.fileName,
    mimeType: file.mimeType,
    sizeBytes: file.sizeBytes,
    fileUrl: fileUrl(ctx, file.storageName),
    createdAt,
  };
}

function uploadRules(role: string) {
  const policy = policyForRole(role);
  return {
    maxBytes: policy.maxBytes,
    resolve: (fileName: string, reportedType: string) => resolveMediaType(fileName, reportedType, policy.installers),
    confirm: (mimeType: string, file: string) => confirmMediaType(mimeType, contentKindOfFile(file), policy.installers),
    refusedText: (fileName: string) => `"${fileName}" isn't a supported file type. Allowed: ${policy.label}.`,
    tooLargeText: (fileName: string) =>
      `"${fileName}" is over ${formatSize(policy.maxBytes)} — attachments are limited to ${formatSize(policy.maxBytes)}.`,
  };
}

/** Content-Disposition with a plain fallback and the exact name in UTF-8. */
export function contentDisposition(kind: 'attachment' | 'inline', fileName: string): string {
  const fallback = fileName.replace(/[^\x20-\x7e]|["\\]/g, '_');
  return `${kind}; filename="${fallback}"; filename*=UTF-8''${encodeURIComponent(fileName)}`;
}

function sendFile(reply: FastifyReply, file: string, mimeType: string, disposition: string) {
  const size = fs.statSync(file).size;
  return reply
    .header('content-type', mimeType)
    .header('content-length', size)
    .header('content-disposition', disposition)
    .header('x-content-type-options', 'nosniff')
    .header('cache-control', 'private, no-store')
    .send(fs.createReadStream(file));
}

function libraryItem(ctx: AppContext, row: AttachmentAccessRow) {
  return {
    ...attachmentRecord(ctx, row),
    createdAt: row.created_at,
    channelId: row.channel_id,
    sharedBy: { id: row.shared_by, fullName: row.shared_by_name },
  };
}

export function registerAttachmentRoutes(app: FastifyInstance, ctx: AppContext): void {
  const { db } = ctx;

  scheduleUnsentSweep(app, ctx);

  app.post('/api/chat/attachments/upload', CHAT, async (request, reply) => {
    const user = currentUser(request);
    sweepUnsentUploads(ctx);
    const file = await receiveUpload(request, ctx.files, uploadRules(user.role));
    return reply.code(201).send({ data: storeUpload(ctx, user, file, 'chat') });
  });

  app.post('/api/chat/library/upload', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const file = await receiveUpload(request, ctx.files, uploadRules(user.role));
    const stored = storeUpload(ctx, user, file, 'library');
    return reply.code(201).send({
      data: { ...stored, channelId: null, sharedBy: { id: user.id, fullName: user.fullName } },
    });
  });

  app.get('/api/chat/library', CHAT, async (request) => {
    const user = currentUser(request);
    const query = parseBody(
      {
        kind: optional(oneOf(['image', 'file'])),
        q: optional(str({ max: 200, trim: true })),
        before: optional(isoTime),
      },
      request.query,
    );
    const conditions = [VISIBLE];
    const params: Record<string, unknown> = { companyId: user.companyId, userId: user.id, limit: LIBRARY_PAGE_SIZE + 1 };
    if (query.kind === 'image') conditions.push("b.mime_type LIKE 'image/%'");
    if (query.kind === 'file') conditions.push("b.mime_type NOT LIKE 'image/%'");
    if (query.q) {
      conditions.push("a.file_name LIKE @pattern ESCAPE '\\'");
      params.pattern = `%${query.q.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
    }
    if (query.before) {
      conditions.push('a.created_at < @before');
      params.before = query.before;
    }
    const rows = db
      .prepare(
        `SELECT ${ACCESS_COLUMNS} FROM attachments a JOIN blobs b ON b.id = a.blob_id JOIN users u ON u.id = a.shared_by
         WHERE ${conditions.join(' AND ')} AND (a.message_id IS NOT NULL OR a.origin = 'library')
         AND NOT EXISTS (SELECT 1 FROM library_removals r WHERE r.user_id = @userId AND r.blob_id = a.blob_id AND a.created_at <= r.removed_at)
         ORDER BY a.created_at DESC LIMIT @limit`,
      )
      .all(params) as AttachmentAccessRow[];
    const hasMore = rows.length > LIBRARY_PAGE_SIZE;
    return { data: rows.slice(0, LIBRARY_PAGE_SIZE).map((row) => libraryItem(ctx, row)), meta: { hasMore } };
  });

  app.post('/api/chat/attachments/:attachmentId/share', CHAT, async (request) => {
    const user = currentUser(request);
    const source = visibleAttachment(ctx, user, parseId((request.params as { attachmentId: string }).attachmentId));
    const body = parseBody(
      {
        channelIds: arrayOf(id, { min: 1, max: MAX_SHARE_TARGETS }),
        body: optional(str({ max: MAX_SHARE_MESSAGE })),
      },
      request.body,
    );
    const targets: ChannelRow[] = [...new Set(body.channelIds)].map((channelId) => {
      const channel = channelForMember(ctx, channelId, user.id);
      requireActive(channel);
      return channel;
    });
    const text = body.body?.trim() || null;
    // Each conversation a share reaches is a post there.
    ctx.postingLimit?.take(user.id, targets.length);
    // A Library upload that was never shared moves into the first conversation; every
    // other conversation gets its own copy of the record pointing at the same stored file.
    let reusable = source.origin === 'library' && source.channel_id === null ? source.id : null;
    const sent = targets.map((channel) => {
      let attachmentId = reusable;
      reusable = null;
      if (!attachmentId) {
        attachmentId = randomUUID();
        db.prepare(
          `INSERT INTO attachments (id, blob_id, company_id, file_name, origin, shared_by, created_at)
           VALUES (?, ?, ?, ?, 'chat', ?, ?)`,
        ).run(attachmentId, source.blob_id, user.companyId, source.file_name, user.id, ctx.stamp.next());
      }
      const message = postMessage(ctx, channel, user.id, text, [attachmentId]);
      return { channelId: channel.id, messageId: message.id, attachmentId };
    });
    return { data: { sent } };
  });

  app.delete('/api/chat/attachments/:attachmentId', CHAT, async (request) => {
    const user = currentUser(request);
    const row = visibleAttachment(ctx, user, parseId((request.params as { attachmentId: string }).attachmentId));
    // What the client's question promises: whoever shared this item removes every share of theirs
    // (their Library upload and each chat they sent it to) and no longer sees the file in their
    // Library, while other people's shares stay; a super admin deleting someone else's item
    // removes the file from every chat and Library in the company.
    const own = row.shared_by === user.id;
    if (!own && user.role !== 'SUPER_ADMIN') throw forbidden('You can only delete files you shared.');
    const affected = db
      .prepare(`SELECT id, message_id, channel_id FROM attachments WHERE blob_id = ? AND company_id = ? ${own ? 'AND shared_by = ?' : ''}`)
      .all(...(own ? [row.blob_id, user.companyId, user.id] : [row.blob_id, user.companyId])) as {
      id: string;
      message_id: string | null;
      channel_id: string | null;
    }[];
    db.transaction(() => {
      const remove = db.prepare('DELETE FROM attachments WHERE id = ?');
      for (const entry of affected) remove.run(entry.id);
      if (own) {
        db.prepare(
          `INSERT INTO library_removals (user_id, blob_id, removed_at) VALUES (?, ?, ?)
           ON CONFLICT (user_id, blob_id) DO UPDATE SET removed_at = excluded.removed_at`,
        ).run(user.id, row.blob_id, ctx.stamp.next());
      }
    })();
    const messages = new Map(affected.filter((a) => a.message_id).map((a) => [a.message_id!, a.channel_id!]));
    for (const [messageId, channelId] of messages) {
      const message = messageById(ctx, messageId);
      if (!message) continue;
      if (!message.body && message.attachments.length === 0) deleteMessage(ctx, messageId, channelId);
      else ctx.emit(memberIds(ctx, channelId), 'message_edited', message);
    }
    dropOrphanBlobs(ctx, [row.blob_id]);
    return { data: { deleted: affected.map((a) => a.id) } };
  });

  app.get('/api/chat/attachments/:attachmentId/download', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const row = visibleAttachment(ctx, user, parseId((request.params as { attachmentId: string }).attachmentId));
    const file = ctx.files.pathOf(row.storage_name);
    if (!file || !fs.existsSync(file)) throw notFound('File not found.');
    return sendFile(reply, file, row.mime_type, contentDisposition('attachment', row.file_name));
  });

  app.get('/api/chat/attachments/:attachmentId/preview', CHAT, async (request, reply) => {
    const user = currentUser(request);
    const row = visibleAttachment(ctx, user, parseId((request.params as { attachmentId: string }).attachmentId));
    const file = ctx.files.pathOf(row.storage_name);
    if (!file || !fs.existsSync(file)) throw notFound('File not found.');
    const pdfName = row.file_name.replace(/\.[^./\\]+$/, '') + '.pdf';
    if (row.mime_type === 'application/pdf') {
      return sendFile(reply, file, 'application/pdf', contentDisposition('inline', row.file_name));
    }
    // No `error` text here on purpose: the client shows its own wording for a bare 404.
    if (!DECK_TYPES.has(row.mime_type) || !ctx.previews.available) {
      return reply.code(404).send({ previewAvailable: false });
    }
    try {
      const pdf = await ctx.previews.deckAsPdf(row.blob_id, file, extensionFor(row.mime_type));
      return sendFile(reply, pdf, 'application/pdf', contentDisposition('inline', pdfName));
    } catch (error) {
      console.error('slide deck conversion failed:', error);
      return reply.code(422).send({ error: 'This presentation couldn’t be converted for preview. Download it instead.' });
    }
  });
}
