// Reading the claims of the bearer token. The client never checks the
// signature (it cannot); it only reads the times to decide when to renew.

export type TokenClaims = Record<string, unknown>;

/** The token's payload, or null when it is not a readable JSON object. */
export function decodeTokenPayload(token: string): TokenClaims | null {
  const segment = token.split('.')[1];
  if (segment === undefined || segment === '') return null;
  try {
    const base64 = segment.replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const binary = atob(padded);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    return typeof payload === 'object' && payload !== null && !Array.isArray(payload) ? (payload as TokenClaims) : null;
  } catch {
    return null;
  }
}

/**
 * An unreadable token counts as expired; one without an `exp` claim never
 * expires on the client's side.
 */
export function isTokenExpired(token: string, nowMs: number = Date.now()): boolean {
  const payload = decodeTokenPayload(token);
  if (payload === null) return true;
  const exp = payload.exp;
  if (typeof exp !== 'number') return false;
  return nowMs / 1000 > exp;
}

/** The issue time in milliseconds, when the token carries a numeric `iat`. */
export function tokenIssuedAtMs(token: string): number | null {
  const iat = decodeTokenPayload(token)?.iat;
  return typeof iat === 'number' ? iat * 1000 : null;
}

/** A token that exists and is not expired. */
export function isUsableToken(token: string | null, nowMs: number = Date.now()): token is string {
  return token !== null && !isTokenExpired(token, nowMs);
}
