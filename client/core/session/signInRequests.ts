import { endpoints } from '../env/endpoints';

export const UNREACHABLE_TEXT = 'Can’t reach Zelvo. Check your connection.';
const REFUSED_TEXT = 'Something went wrong. Please try again.';

/** POST to a sign-in call: no token, JSON in and out, the server's refusal text as the error. */
export async function postSignIn(path: string, body: Record<string, unknown>): Promise<Record<string, unknown>> {
  let response: Response;
  try {
    response = await fetch(endpoints.apiBaseUrl + path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
  } catch {
    throw new Error(UNREACHABLE_TEXT);
  }
  let parsed: Record<string, unknown> = {};
  try {
    const value: unknown = await response.json();
    if (typeof value === 'object' && value !== null && !Array.isArray(value)) parsed = value as Record<string, unknown>;
  } catch {
    // an unreadable body reads as empty
  }
  if (!response.ok) throw new Error(typeof parsed.error === 'string' && parsed.error !== '' ? parsed.error : REFUSED_TEXT);
  return parsed;
}
