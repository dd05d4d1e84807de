import { endpoints } from '../env/endpoints';
import { environment } from '../env/environment';

// Web mode: the company web application hands a token back in the address bar.
// A token is taken only by the tab that sent the browser there: before it
// leaves, the tab keeps a one-time value in its session storage and puts the
// same value into the address it asks to come back to. A link that merely
// carries `?token=` (someone else's account) finds no such value and is ignored.

export const SIGN_IN_STATE_KEY = 'zelvo_sign_in_state';
export const SIGN_IN_STATE_PARAM = 'sign_in_state';

function randomValue(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** `address` with a fresh one-time value that this tab will wait for; null when the tab cannot keep one. */
export function beginHandOff(address: string): string | null {
  const value = randomValue();
  try {
    sessionStorage.setItem(SIGN_IN_STATE_KEY, value);
  } catch {
    return null;
  }
  const url = new URL(address);
  url.searchParams.set(SIGN_IN_STATE_PARAM, value);
  return url.href;
}

/** Whether `value` is the one this tab is waiting for; either way the tab stops waiting. */
export function finishHandOff(value: string | null): boolean {
  let expected: string | null = null;
  try {
    expected = sessionStorage.getItem(SIGN_IN_STATE_KEY);
    sessionStorage.removeItem(SIGN_IN_STATE_KEY);
  } catch {
    return false;
  }
  return expected !== null && value !== null && value === expected;
}

/**
 * Where a signed-out page goes to sign in. In web mode that is the web
 * application's sign-in page, asked to come back to `returnAddress` with the
 * one-time value; in the apps their own sign-in page.
 */
export function signInAddress(returnAddress: string = window.location.href, web: boolean = environment.mode === 'web'): string {
  if (!web) return endpoints.loginUrl;
  const back = beginHandOff(returnAddress);
  return back === null ? endpoints.loginUrl : `${endpoints.loginUrl}?return=${encodeURIComponent(back)}`;
}
