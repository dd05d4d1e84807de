export type ApiErrorKind = 'unauthorized' | 'network' | 'server' | 'parse';

/** A failed server call; `message` is fit to show the user as it is. */
export class ApiError extends Error {
  override readonly name = 'ApiError';

  constructor(
    readonly kind: ApiErrorKind,
    message: string,
    readonly status?: number,
    /** The server's `Retry-After`, in seconds, on a refusal that has one (429, 503). */
    readonly retryAfterSeconds?: number,
  ) {
    super(message);
  }
}

export const NETWORK_FAILURE_TEXT = 'Failed to fetch';
export const UNAUTHORIZED_TEXT = 'UNAUTHORIZED';

/** The `error` text of a refusal's body, else the status line the views fall back to. */
export function refusalMessage(bodyText: string, status: number): string {
  try {
    const body: unknown = JSON.parse(bodyText);
    const error = typeof body === 'object' && body !== null ? (body as { error?: unknown }).error : undefined;
    if (typeof error === 'string') return error;
  } catch {
    // not JSON
  }
  return `Request failed: ${status}`;
}

/** A `Retry-After` of whole seconds (the form this server sends); a date or nonsense is none. */
export function retryAfterOf(header: string | null): number | undefined {
  if (header === null || !/^\s*\d+\s*$/.test(header)) return undefined;
  return Number(header);
}

export function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new ApiError('parse', error instanceof Error ? error.message : String(error));
  }
}
