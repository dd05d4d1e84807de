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
