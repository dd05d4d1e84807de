import { expect } from 'vitest';
import { beginHandOff, SIGN_IN_STATE_PARAM } from './signInHandOff';
import type { SessionUser } from './user';

// Fixture builders for tests of the session and everything that reads it.

const base64url = (text: string) =>
  btoa(String.fromCharCode(...new TextEncoder().encode(text)))
    .replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

/** A token shaped like the server's, with the given claims; the signature is not real. */
export function makeToken(claims: Record<string, unknown>): string {
  return `${base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64url(JSON.stringify(claims))}.signature`;
}

/** A token issued `ageMs` before `nowMs`, valid for thirty days from its issue. */
export function tokenIssued(ageMs: number, nowMs: number = Date.now()): string {
  const iat = Math.floor((nowMs - ageMs) / 1000);
  return makeToken({ sub: 'u-1', iat, exp: iat + 30 * 86_400 });
}

export function makeUser(overrides: Partial<SessionUser> = {}): SessionUser {
  return {
    id: 'u-1',
    email: 'ada@example.com',
    fullName: 'Ada Lovelace',
    avatarUrl: null,
    role: 'USER',
    modules: ['TEAM_CHAT'],
    toursSeen: ['team-chat', 'chat-page', 'scrum-page-v2', 'team-chat-settings'],
    companyName: 'Analytical Engines',
    ...overrides,
  };
}

/** Marks this tab as waiting for a sign-in hand-off; answers the `sign_in_state=…` query part that comes back with the token. */
export function awaitHandOff(): string {
  const back = new URL(beginHandOff('https://chat.zelvo.test/')!);
  return `${SIGN_IN_STATE_PARAM}=${back.searchParams.get(SIGN_IN_STATE_PARAM)}`;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Matches the address a signed-out web page goes to: the web application's sign-in, asked to come back here. */
export const signInPage = (loginUrl: string) => expect.stringMatching(new RegExp(`^${escapeRegExp(loginUrl)}\\?return=`));
