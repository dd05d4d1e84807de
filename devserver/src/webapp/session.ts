import type { FastifyReply, FastifyRequest } from 'fastify';
import type { AppContext } from '../context.js';
import { activeUser } from '../users/active.js';

// The stand-in's own sign-in session: a cookie holding a token, HttpOnly so page scripts never see it.
// Cookies for localhost are shared by all its ports, so every stand-in port sees one session.

const SESSION_COOKIE = 'zelvo_web_session';

export function readCookie(request: FastifyRequest, name: string): string | undefined {
  for (const part of (request.headers.cookie ?? '').split(';')) {
    const [key, ...rest] = part.trim().split('=');
    if (key === name) return decodeURIComponent(rest.join('='));
  }
  return undefined;
}

/** The active member signed in to the stand-in in this browser, or null. */
export async function sessionUser(ctx: AppContext, request: FastifyRequest) {
  const claims = await ctx.tokens.verify(readCookie(request, SESSION_COOKIE));
  return claims ? activeUser(ctx, claims.userId) : null;
}

export const setSession = (reply: FastifyReply, token: string) =>
  reply.header('set-cookie', `${SESSION_COOKIE}=${encodeURIComponent(token)}; HttpOnly; SameSite=Lax; Path=/; Max-Age=2592000`);

export const endSession = (reply: FastifyReply) =>
  reply.header('set-cookie', `${SESSION_COOKIE}=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0`);

// A project page's pending sign-in: the one-time state it sent out, kept by this browser only.
const STATE_COOKIE = 'zelvo_projects_sign_in';

export const pendingSignIn = (request: FastifyRequest) => readCookie(request, STATE_COOKIE);

export const setPendingSignIn = (reply: FastifyReply, state: string) =>
  reply.header('set-cookie', `${STATE_COOKIE}=${state}; HttpOnly; SameSite=Lax; Path=/projects; Max-Age=600`);

export const endPendingSignIn = (reply: FastifyReply) =>
  reply.header('set-cookie', `${STATE_COOKIE}=; HttpOnly; SameSite=Lax; Path=/projects; Max-Age=0`);
