import { isTokenExpired, tokenIssuedAtMs } from './token';
import { tokenStore } from './tokenStore';
import { requestTokenRefresh } from './sessionCalls';

export const TOKEN_REFRESH_AGE_MS = 86_400_000;

let inFlight = false;

/**
 * Renews a token that is a day old. One renewal at a time; the answer is kept
 * only if the stored token is still the one that was sent, so a sign-out or a
 * new sign-in meanwhile wins.
 */
export async function checkTokenRefresh(now: () => number = Date.now): Promise<void> {
  if (inFlight) return;
  const token = tokenStore.get();
  if (token === null || isTokenExpired(token, now())) return;
  const issuedAt = tokenIssuedAtMs(token);
  if (issuedAt === null || now() - issuedAt < TOKEN_REFRESH_AGE_MS) return;
  inFlight = true;
  try {
    const renewed = await requestTokenRefresh(token);
    if (renewed !== null && tokenStore.get() === token) tokenStore.set(renewed);
  } catch {
    // renewal is best effort
  } finally {
    inFlight = false;
  }
}
