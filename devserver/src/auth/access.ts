import type { FastifyInstance, FastifyRequest, RouteOptions } from 'fastify';
import type { AppContext, SignedInUser } from '../context.js';
import { forbidden, unauthorized } from '../http/errors.js';
import { queryPairs, queryValue } from '../http/queryPairs.js';
import { activeUser, activeUserAfterDueRemovals } from '../users/active.js';
import { hasModule } from '../users/modules.js';
import { CHAT_MODULE, isCompanyAdmin, SCRUM_MODULE } from '../users/roles.js';
import { bearerToken } from './tokens.js';

/**
 * Who may call a route. Every route declares one in its options (`app.get(path, CHAT,
 * handler)`), one hook enforces them all, and a route without a declaration stops the server
 * from starting, so no route can forget its rule.
 */
export type Access =
  | { kind: 'public' }
  /** Any active member with a valid token; `optional` also lets callers without a token through. */
  | { kind: 'signedIn'; optional?: boolean }
  /** Members whose role may open the module (administrators may open every module of the company). */
  | { kind: 'module'; module: string; label: string; tokenIn?: 'header' | 'query' }
  | { kind: 'companyAdmin'; refusal: string }
  /** A catch-all route: public, except that addresses under the API prefixes need a token like any unknown address. */
  | { kind: 'byPath' };

declare module 'fastify' {
  interface FastifyContextConfig {
    access?: Access;
  }
}

const declare = (access: Access) => ({ config: { access } });

export const PUBLIC = declare({ kind: 'public' });
export const SIGNED_IN = declare({ kind: 'signedIn' });
export const SIGNED_IN_OR_ANONYMOUS = declare({ kind: 'signedIn', optional: true });
export const CHAT = declare({ kind: 'module', module: CHAT_MODULE, label: 'Chat' });
/** The event stream: chat members only, with the token in the address (a browser cannot set headers on it). */
export const CHAT_STREAM = declare({ kind: 'module', module: CHAT_MODULE, label: 'Chat', tokenIn: 'query' });
export const SCRUM = declare({ kind: 'module', module: SCRUM_MODULE, label: 'Scrum' });
export const CATCH_ALL = declare({ kind: 'byPath' });
export const companyAdmin = (refusal: string) => declare({ kind: 'companyAdmin', refusal });
export const COMPANY_ADMIN = companyAdmin('Only company admins can manage the company.');

const moduleRefusal = (label: string) => `Your role doesn’t have the ${label} module. Ask a company admin for access.`;
const CHAT_RULE = CHAT.config.access as Extract<Access, { kind: 'module' }>;
/** What a member without the chat is told, by the chat routes' 403 and in an event stream's close. */
export const CHAT_REFUSAL = moduleRefusal(CHAT_RULE.label);

/**
 * Whether a user may read the chat now: an active member whose role has the module. What the
 * chat routes and the event stream check on every request, for what reaches a user unasked
 * (a push, an open stream).
 */
export function mayReadChat(ctx: AppContext, userId: string): boolean {
  const row = activeUser(ctx, userId);
  return row !== null && hasModule(ctx.db, row.company_id, row.role, CHAT_RULE.module);
}

/**
 * Closes, with the reason the chat routes would give, the event streams of the company's members
 * who may no longer read the chat: after a role or the company's module matrix changed.
 */
export function closeStreamsWithoutChat(ctx: AppContext, companyId: string): void {
  const memberOf = ctx.db.prepare('SELECT role FROM users WHERE id = ? AND company_id = ? AND removed_at IS NULL');
  for (const userId of ctx.hub.connectedUsers()) {
    const row = memberOf.get(userId, companyId) as { role: string } | undefined;
    if (row && !hasModule(ctx.db, companyId, row.role, CHAT_RULE.module)) ctx.hub.closeUser(userId, CHAT_REFUSAL);
  }
}

/** Addresses that no route answers still need a token under these prefixes, so a 404 tells nothing to strangers. */
function unmatchedAccess(path: string): Access {
  const guarded =
    path.startsWith('/api/') || path === '/auth/me' || path.startsWith('/auth/me/') || path === '/auth/refresh' || path === '/auth/logout';
  return guarded ? { kind: 'signedIn' } : { kind: 'public' };
}

/** The active member a token belongs to, with removals that have come due carried out first. */
export async function signedInUser(ctx: AppContext, token: string | undefined): Promise<SignedInUser | null> {
  const claims = await ctx.tokens.verify(token);
  if (!claims) return null;
  // Removals scheduled for today take effect before anyone sees the company's data.
  const row = activeUserAfterDueRemovals(ctx, claims.userId);
  if (!row) return null;
  return { id: row.id, companyId: row.company_id, role: row.role, email: row.email, fullName: row.full_name, token: claims };
}

function tokenOf(request: FastifyRequest, access: Access): string | undefined {
  if (access.kind === 'module' && access.tokenIn === 'query') {
    // Exactly one `token=`, spelled so: a token under any other spelling (`%74oken=`) would pass
    // whatever looks for the documented name, such as the log's redaction.
    const named = queryPairs(request.url).filter((pair) => pair.name === 'token');
    if (named.length !== 1 || named[0]!.rawName !== 'token') return undefined;
    const token = queryValue(named[0]!);
    return token !== '' ? token : undefined;
  }
  return bearerToken(request.headers.authorization);
}

/** Makes every route added from now on declare its rule; added first, so it sees every route. */
export function requireAccessDeclarations(app: FastifyInstance): void {
  app.addHook('onRoute', (route: RouteOptions) => {
    if (!route.config?.access) {
      throw new Error(`${String(route.method)} ${route.url} declares no access rule (PUBLIC, SIGNED_IN, CHAT, SCRUM, COMPANY_ADMIN…)`);
    }
  });
}

/**
 * The one hook that enforces the declared rules, as a plugin for the whole application (not
 * encapsulated). Registered after the WebSocket plugin, so that plugin has marked an upgrade
 * request before a refusal answers it.
 */
export function accessRules(ctx: AppContext) {
  const plugin = async (app: FastifyInstance) => {
    enforce(app, ctx);
  };
  return Object.assign(plugin, { [Symbol.for('skip-override')]: true });
}

function enforce(app: FastifyInstance, ctx: AppContext): void {
  app.addHook('onRequest', async (request) => {
    request.user = null;
    if (request.method === 'OPTIONS') return;
    // Judged by the matched route, so every spelling of an address (such as "/%61pi/…") gets its route's rule.
    const declared = request.routeOptions.config?.access;
    const access = declared === undefined || declared.kind === 'byPath' ? unmatchedAccess(request.url.split('?')[0]!) : declared;
    if (access.kind === 'public') return;
    const token = tokenOf(request, access);
    if (access.kind === 'signedIn' && access.optional && token === undefined) return;
    const user = await signedInUser(ctx, token);
    if (!user) throw unauthorized();
    request.user = user;
    if (access.kind === 'module' && !hasModule(ctx.db, user.companyId, user.role, access.module)) throw forbidden(moduleRefusal(access.label));
    if (access.kind === 'companyAdmin' && !isCompanyAdmin(user.role)) throw forbidden(access.refusal);
  });
}
