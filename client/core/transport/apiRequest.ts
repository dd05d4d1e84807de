import { endpoints } from '../env/endpoints';
import { endSession } from '../session/endSession';
import { tokenStore } from '../session/tokenStore';
import { ApiError, NETWORK_FAILURE_TEXT, parseJson, refusalMessage, retryAfterOf, UNAUTHORIZED_TEXT } from './ApiError';

export interface ApiRequestOptions {
  readonly method?: string;
  /** Already serialised; the verb helpers below serialise for you. */
  readonly body?: string;
  readonly headers?: Record<string, string>;
}

/**
 * One JSON call to the chat server with the stored token. A 401 ends the
 * session before the call fails.
 */
export async function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  const token = tokenStore.get();
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  Object.assign(headers, options.headers);

  let response: Response;
  let text: string;
  try {
    response = await fetch(endpoints.apiBaseUrl + path, {
      method: options.method ?? 'GET',
      headers,
      body: options.body,
      credentials: 'include',
    });
    text = await response.text();
  } catch {
    throw new ApiError('network', NETWORK_FAILURE_TEXT);
  }
  if (response.status === 401) {
    endSession(endpoints.loginUrl);
    throw new ApiError('unauthorized', UNAUTHORIZED_TEXT, 401);
  }
  if (!response.ok) throw new ApiError('server', refusalMessage(text, response.status), response.status, retryAfterOf(response.headers.get('Retry-After')));
  return parseJson(text) as T;
}

const withBody = (method: string) => <T = unknown>(path: string, body: unknown) =>
  apiRequest<T>(path, { method, body: JSON.stringify(body) });

/** The verbs, for pages that call paths directly. */
export const api = {
  get: <T = unknown>(path: string) => apiRequest<T>(path),
  post: withBody('POST'),
  put: withBody('PUT'),
  patch: withBody('PATCH'),
  delete: <T = unknown>(path: string) => apiRequest<T>(path, { method: 'DELETE' }),
};
