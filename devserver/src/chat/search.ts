import type { FastifyInstance } from 'fastify';
import { CHAT } from '../auth/access.js';
import { currentUser, type AppContext, type SignedInUser } from '../context.js';
import { badRequest } from '../http/errors.js';
import { id, optional, parseBody } from '../http/validate.js';
import { MESSAGE_COLUMNS, messageRecords, type MessageRow } from './records.js';
import { parseSearchQuery, type SearchQuery } from './searchQuery.js';
import { hasMatch, MATCH_CLOSE, MATCH_OPEN, plainSnippet, readSnippet, type Snippet } from './searchSnippet.js';

export const SEARCH_PAGE_SIZE = 20;
/** Words of context a snippet holds around its matches (the index's limit is 64). */
const SNIPPET_TOKENS = 16;

interface Member {
  id: string;
  email: string;
  full_name: string;
}

const folded = (text: string) => text.normalize('NFKC').toLocaleLowerCase();

/** Whether `from:value` (or `in:value` for a direct conversation) names the member. */
function namesMember(member: Member, value: string, viewerId: string): boolean {
  const wanted = folded(value).replace(/^@/, '');
  if (wanted === 'me') return member.id === viewerId;
  const email = folded(member.email);
  const name = folded(member.full_name);
  return member.id === value || email === wanted || email.split('@')[0] === wanted || name === wanted || name.split(/\s+/)[0] === wanted;
}

/** The ids of the conversations an `in:` names, among those the user belongs to now in their company. */
function namedConversations(ctx: AppContext, user: SignedInUser, values: string[]): string[] {
  const rows = ctx.db
    .prepare(
      `SELECT c.id, c.type, c.name, u.id AS other_id, u.email AS other_email, u.full_name AS other_name
       FROM channels c JOIN channel_members cm ON cm.channel_id = c.id AND cm.user_id = ?
       LEFT JOIN channel_members o ON c.type = 'DIRECT' AND o.channel_id = c.id AND o.user_id <> cm.user_id
       LEFT JOIN users u ON u.id = o.user_id
       WHERE c.company_id = ?`,
    )
    .all(user.id, user.companyId) as { id: string; type: string; name: string | null; other_id: string | null; other_email: string; other_name: string }[];
  const names = (row: (typeof rows)[number], value: string) =>
    row.id === value ||
    (row.type === 'GROUP' && folded(row.name ?? '') === folded(value).replace(/^#/, '')) ||
    (row.other_id !== null && namesMember({ id: row.other_id, email: row.other_email, full_name: row.other_name }, value, user.id));
  return rows.filter((row) => values.some((value) => names(row, value))).map((row) => row.id);
}

/** Ids of the company's members (removed ones too: their messages stay) that a `from:` names. */
function authorIds(ctx: AppContext, user: SignedInUser, values: string[]): string[] {
  const members = ctx.db.prepare('SELECT id, email, full_name FROM users WHERE company_id = ?').all(user.companyId) as Member[];
  return members.filter((member) => values.some((value) => namesMember(member, value, user.id))).map((member) => member.id);
}

interface Found extends MessageRow {
  body_snippet: string | null;
  files_snippet: string | null;
  files: string | null;
  channel_type: 'GROUP' | 'DIRECT';
  channel_name: string | null;
  channel_archived_at: string | null;
  other_name: string | null;
}

function snippetOf(row: Found): Snippet & { source: 'body' | 'files' } {
  if (row.body_snippet !== null && hasMatch(row.body_snippet)) return { ...readSnippet(row.body_snippet, row.body ?? ''), source: 'body' };
  if (row.files_snippet !== null && hasMatch(row.files_snippet)) return { ...readSnippet(row.files_snippet, row.files ?? ''), source: 'files' };
  return row.body ? { ...plainSnippet(row.body), source: 'body' } : { ...plainSnippet(row.files ?? ''), source: 'files' };
}

function conversationOf(row: Found, user: SignedInUser) {
  return {
    id: row.channel_id,
    type: row.channel_type,
    name: row.channel_name,
    /** The group's name, or the other member's in a direct conversation. */
    title: row.channel_type === 'DIRECT' ? (row.other_name ?? user.fullName) : (row.channel_name ?? ''),
    archived: row.channel_archived_at !== null,
  };
}

interface Scope {
  user: SignedInUser;
  /** Conversations an `in:` chose; null: every one the user belongs to. */
  channelIds: string[] | null;
  /** Authors a `from:` chose; null: anyone. */
  authors: string[] | null;
  beforeSeq: number;
}

/** An id as the index's scope token: hex keeps any id one token of letters and digits. */
const scopeToken = (kind: 'c' | 'a', id: string) => `"${kind}${Buffer.from(id, 'utf8').toString('hex')}"`;

/**
 * The full-text expression: typed words against the text and file names only, filters as tokens
 * of the `scope` column, so the index narrows by them itself before a row is read.
 */
function matchExpression(query: SearchQuery, scope: Scope): string {
  const parts: string[] = [];
  if (query.match !== null) parts.push(`{body files} : (${query.match})`);
  if (scope.channelIds !== null) parts.push(`scope : (${scope.channelIds.map((id) => scopeToken('c', id)).join(' OR ')})`);
  if (scope.authors !== null) parts.push(`scope : (${scope.authors.map((id) => scopeToken('a', id)).join(' OR ')})`);
  if (query.hasFile) parts.push('scope : "hasfile"');
  return parts.join(' AND ');
}

/**
 * One page of the matching messages, newest first. The index leads (CROSS JOIN keeps it first),
 * walking its rows newest first, so a page stops early; membership and company are joined per
 * candidate row rather than listed up front (a member may belong to a thousand conversations).
 */
function findMessages(ctx: AppContext, query: SearchQuery, scope: Scope) {
  const rows = ctx.db
    .prepare(
      `SELECT ${MESSAGE_COLUMNS}, s.files, c.type AS channel_type, c.name AS channel_name, c.archived_at AS channel_archived_at,
         (SELECT ou.full_name FROM channel_members o JOIN users ou ON ou.id = o.user_id
          WHERE c.type = 'DIRECT' AND o.channel_id = c.id AND o.user_id <> :user LIMIT 1) AS other_name,
         snippet(message_search, 0, '${MATCH_OPEN}', '${MATCH_CLOSE}', '…', ${SNIPPET_TOKENS}) AS body_snippet,
         snippet(message_search, 1, '${MATCH_OPEN}', '${MATCH_CLOSE}', '…', ${SNIPPET_TOKENS}) AS files_snippet
       FROM message_search s CROSS JOIN messages m ON m.seq = s.rowid
       JOIN channel_members cm ON cm.channel_id = m.channel_id AND cm.user_id = :user
       JOIN channels c ON c.id = m.channel_id AND c.company_id = :company JOIN users u ON u.id = m.author_id
       WHERE message_search MATCH :match AND s.rowid < :before
       ORDER BY s.rowid DESC LIMIT :limit`,
    )
    .all({
      match: matchExpression(query, scope),
      user: scope.user.id,
      company: scope.user.companyId,
      before: scope.beforeSeq,
      limit: SEARCH_PAGE_SIZE + 1,
    }) as Found[];
  return { rows: rows.slice(0, SEARCH_PAGE_SIZE), more: rows.length > SEARCH_PAGE_SIZE };
}

export function registerSearchRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.get('/api/chat/search', CHAT, async (request) => {
    const user = currentUser(request);
    const raw = request.query as Record<string, unknown>;
    const query = parseSearchQuery(raw.q);
    const { cursor } = parseBody({ cursor: optional(id) }, { cursor: raw.cursor });
    let beforeSeq = Number.MAX_SAFE_INTEGER;
    if (cursor !== undefined) {
      const row = ctx.db
        .prepare(
          `SELECT m.seq FROM messages m JOIN channel_members cm ON cm.channel_id = m.channel_id AND cm.user_id = ?
           JOIN channels c ON c.id = m.channel_id AND c.company_id = ? WHERE m.id = ?`,
        )
        .get(user.id, user.companyId, cursor) as { seq: number } | undefined;
      if (!row) throw badRequest('cursor must be the nextCursor of an earlier search.');
      beforeSeq = row.seq;
    }
    const scope: Scope = {
      user,
      channelIds: query.in.length > 0 ? namedConversations(ctx, user, query.in) : null,
      authors: query.from.length > 0 ? authorIds(ctx, user, query.from) : null,
      beforeSeq,
    };
    const none = scope.channelIds?.length === 0 || scope.authors?.length === 0;
    const { rows, more } = none ? { rows: [], more: false } : findMessages(ctx, query, scope);
    const records = messageRecords(ctx, rows);
    return {
      data: rows.map((row, index) => ({ message: records[index]!, conversation: conversationOf(row, user), snippet: snippetOf(row) })),
      nextCursor: more ? rows.at(-1)!.id : null,
    };
  });
}
