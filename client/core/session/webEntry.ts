import { pageNavigation } from '../env/navigation';
import { isAllowedReturnAddress } from './returnAddress';
import { beginHandOff, finishHandOff, SIGN_IN_STATE_PARAM } from './signInHandOff';
import { isUsableToken } from './token';
import { SSO_PROBED_KEY, tokenStore } from './tokenStore';

// Web mode only: the company web application signs the user in and sends the
// browser back here with the token in the address bar.

let probeUnderway = false;

/** True once this page has left for the silent sign-in; the guards then wait. */
export function isSsoProbeUnderway(): boolean {
  return probeUnderway;
}

export interface PageAddress {
  readonly href: string;
  readonly origin: string;
  readonly pathname: string;
  readonly search: string;
  readonly hash: string;
}

/**
 * Takes `token` (and `sso_return`) off the address bar. The token is kept only
 * when this tab is waiting for it (the one-time value it sent out came back
 * beside it). Returns true when the page is leaving for the return address.
 */
export function takeTokenFromAddress(page: PageAddress, companyDomain: string): boolean {
  const query = new URLSearchParams(page.search);
  const token = query.get('token');
  const ssoReturn = query.get('sso_return');
  const handOff = query.get(SIGN_IN_STATE_PARAM);
  if (token !== null || handOff !== null) {
    const awaited = finishHandOff(handOff);
    if (awaited && token !== null && token !== '') tokenStore.set(token);
  }
  if (ssoReturn !== null && isAllowedReturnAddress(ssoReturn, page.origin, companyDomain)) {
    pageNavigation.replace(new URL(ssoReturn, page.origin).href);
    return true;
  }
  if (token !== null || ssoReturn !== null || handOff !== null) {
    query.delete('token');
    query.delete('sso_return');
    query.delete(SIGN_IN_STATE_PARAM);
    const rest = query.toString();
    window.history.replaceState(window.history.state, '', `${page.pathname}${rest ? `?${rest}` : ''}${page.hash}`);
  }
  return false;
}

/**
 * Asks the web application, once per tab, whether the browser is already
 * signed in there; it answers by sending the browser back with a token.
 */
export function runSilentSsoProbe(page: PageAddress, webAppUrl: string): void {
  const query = new URLSearchParams(page.search);
  if (query.has('token') || query.has('sso_return')) return;
  if (page.origin === webAppUrl.replace(/\/+$/, '')) return;
  if (isUsableToken(tokenStore.get())) return;
  try {
    if (sessionStorage.getItem(SSO_PROBED_KEY) !== null) return;
    sessionStorage.setItem(SSO_PROBED_KEY, '1');
  } catch {
    // Without session storage the tab could not remember the probe and would loop.
    return;
  }
  const back = beginHandOff(page.href);
  if (back === null) return;
  probeUnderway = true;
  pageNavigation.replace(`${webAppUrl}/sso/silent?return=${encodeURIComponent(back)}`);
}
