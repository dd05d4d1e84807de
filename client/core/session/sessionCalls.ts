import { endpoints } from '../env/endpoints';
import { tokenStore } from './tokenStore';

// Fire-and-forget calls of the session: nobody waits for their answer and
// their failures are not reported.

async function plainPost(path: string, headers: Record<string, string>, init: RequestInit = {}): Promise<Response | null> {
  try {
    return await fetch(endpoints.apiBaseUrl + path, { method: 'POST', headers, ...init });
  } catch {
    return null;
  }
}

const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

export function sendHeartbeat(token: string): void {
  void plainPost('/api/analytics/heartbeat', { 'Content-Type': 'application/json', ...bearer(token) }, { keepalive: true });
}

export function sendPageView(path: string): void {
  const token = tokenStore.get();
  const headers: Record<string, string> = { 'Content-Type': 'application/json', ...(token !== null ? bearer(token) : {}) };
  const body = JSON.stringify({ event: 'page.view', category: 'navigation', resourceMeta: { path } });
  void plainPost('/api/analytics/log', headers, { body, keepalive: true });
}

/** The renewed token, or null when the server did not give one. */
export async function requestTokenRefresh(token: string): Promise<string | null> {
  const response = await plainPost('/auth/refresh', { 'Content-Type': 'application/json', ...bearer(token) });
  if (response === null || !response.ok) return null;
  try {
    const body: unknown = await response.json();
    const renewed = typeof body === 'object' && body !== null ? (body as { token?: unknown }).token : undefined;
    return typeof renewed === 'string' ? renewed : null;
  } catch {
    return null;
  }
}

/** `signal` gives up waiting (the sign-out goes on without the answer). */
export async function requestLogout(token: string, signal?: AbortSignal): Promise<void> {
  await plainPost('/auth/logout', bearer(token), signal !== undefined ? { signal } : {});
}
