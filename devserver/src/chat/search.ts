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

interface Conversation {
  id: string;
  type: 'GROUP' | 'DIRECT';
  name: string | null;
  /** The group's name, or the other member's in a direct conversation. */
  title: string;
  archived: boolean;
}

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

/** The conversations of the user's company they belong to now: the only ones a search looks in. */
function readableConversations(ctx: AppContext, user: SignedInUser): { conversation: Conversation; others: Member[] }[] {
  const rows = ctx.db
    .prepare(
      `SELECT c.id, c.type, c.name, c.archived_at,
         (SELECT json_group_array(json_object('id', u.id, 'email', u.email, 'full_name', u.full_name))
          FROM channel_members o JOIN users u ON u.id = o.user_id WHERE o.channel_id = c.id AND o.user_id <> cm.user_id) AS others
       FROM channels c JOIN channel_members cm ON cm.channel_id = c.id AND cm.user_id = ? WHERE c.company_id = ?`,
    )
    .all(user.id, user.companyId) as { id: string; type: 'GROUP' | 'DIRECT'; name: string | null; archived_at: string | null; others: string }[];
  return rows.map((row) => {
    const others = JSON.parse(row.others) as Member[];
    const title = row.type === 'DIRECT' ? (others[0]?.full_name ?? user.fullName) : (row.name ?? '');
    return { conversation: { id: row.id, type: row.type, name: row.name, title, archived: row.archived_at !== null }, others };
  });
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
}

function snippetOf(row: Found): Snippet & { source: 'body' | 'files' } {
  if (row.body_snippet !== null && hasMatch(row.body_snippet)) return { ...readSnippet(row.body_snippet, row.body ?? ''), source: 'body' };
  if (row.files_snippet !== null && hasMatch(row.files_snippet)) return { ...readSnippet(row.files_snippet, row.files ?? ''), source: 'files' };
  return row.body ? { ...plainSnippet(row.body), source: 'body' } : { ...plainSnippet(row.files ?? ''), source: 'files' };
}

/** One page of the messages that match, newest first, from the conversations given. */
function findMessages(ctx: AppContext, query: SearchQuery, channelIds: string[], authors: string[] | null, beforeSeq: number) {
  const conditions = ['m.channel_id IN (SELECT value FROM json_each(:channels))', 'm.seq < :before'];
  if (authors !== null) conditions.push('m.author_id IN (SELECT value FROM json_each(:authors))');
  if (query.hasFile) conditions.push('EXISTS (SELECT 1 FROM attachments a WHERE a.message_id = m.id)');
  const parameters = {
    channels: JSON.stringify(channelIds),
    before: beforeSeq,
    limit: SEARCH_PAGE_SIZE + 1,
    ...(authors !== null ? { authors: JSON.stringify(authors) } : {}),
  };
  // The index leads (CROSS JOIN keeps it first), walking its rows newest first, so a page stops early.
  const sql =
    query.match !== null
      ? `SELECT ${MESSAGE_COLUMNS}, s.files,
           snippet(message_search, 0, '${MATCH_OPEN}', '${MATCH_CLOSE}', '…', ${SNIPPET_TOKENS}) AS body_snippet,
           snippet(message_search, 1, '${MATCH_OPEN}', '${MATCH_CLOSE}', '…', ${SNIPPET_TOKENS}) AS files_snippet
         FROM message_search s CROSS JOIN messages m ON m.seq = s.rowid JOIN users u ON u.id = m.author_id
         WHERE message_search MATCH :match AND s.rowid < :before AND ${conditions.join(' AND ')}
         ORDER BY s.rowid DESC LIMIT :limit`
      : `SELECT ${MESSAGE_COLUMNS}, s.files, NULL AS body_snippet, NULL AS files_snippet
         FROM messages m JOIN users u ON u.id = m.author_id JOIN message_search s ON s.rowid = m.seq
         WHERE ${conditions.join(' AND ')} ORDER BY m.seq DESC LIMIT :limit`;
  const rows = ctx.db.prepare(sql).all(query.match !== null ? { ...parameters, match: query.match } : parameters) as Found[];
  return { rows: rows.slice(0, SEARCH_PAGE_SIZE), more: rows.length > SEARCH_PAGE_SIZE };
}

export function registerSearchRoutes(app: FastifyInstance, ctx: AppContext): void {
  app.get('/api/chat/search', CHAT, async (request) => {
    const user = currentUser(request);
    const raw = request.query as Record<string, unknown>;
    const query = parseSearchQuery(raw.q);
    const { cursor } = parseBody({ cursor: optional(id) }, { cursor: raw.cursor });
    const readable = readableConversations(ctx, user);
    const chosen = query.in.length === 0
      ? readable
      : readable.filter(({ conversation, others }) =>
          query.in.some(
            (value) =>
              conversation.id === value ||
              (conversation.type === 'GROUP' && folded(conversation.name ?? '') === folded(value).replace(/^#/, '')) ||
              (conversation.type === 'DIRECT' && others.some((member) => namesMember(member, value, user.id))),
          ),
        );
    const authors = query.from.length > 0 ? authorIds(ctx, user, query.from) : null;
    let beforeSeq = Number.MAX_SAFE_INTEGER;
    if (cursor !== undefined) {
      const row = ctx.db.prepare('SELECT seq, channel_id FROM messages WHERE id = ?').get(cursor) as { seq: number; channel_id: string } | undefined;
      if (!row || !readable.some(({ conversation }) => conversation.id === row.channel_id)) {
        throw badRequest('cursor must be the nextCursor of an earlier search.');
      }
      beforeSeq = row.seq;
    }
    const empty = chosen.length === 0 || (authors !== null && authors.length === 0);
    const { rows, more } = empty ? { rows: [], more: false } : findMessages(ctx, query, chosen.map(({ conversation }) => conversation.id), authors, beforeSeq);
    const conversations = new Map(chosen.map(({ conversation }) => [conversation.id, conversation]));
    const records = messageRecords(ctx, rows);
    return {
      data: rows.map((row, index) => ({
        message: records[index]!,
        conversation: conversations.get(row.channel_id)!,
        snippet: snippetOf(row),
      })),
      nextCursor: more ? rows.at(-1)!.id : null,
    };
  });
}
