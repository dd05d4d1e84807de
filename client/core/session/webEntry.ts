import { pageNavigation } from '../env/navigation';
import { isAllowedReturnAddress } from './returnAddress';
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
 * Takes `token` (and `sso_return`) off the address bar. Returns true when the
 * page is leaving for the return address.
 */
export function takeTokenFromAddress(page: PageAddress, companyDomain: string): boolean {
  const query = new URLSearchParams(page.search);
  const token = query.get('token');
  const ssoReturn = query.get('sso_return');
  if (token !== null && token !== '') tokenStore.set(token);
  if (ssoReturn !== null && isAllowedReturnAddress(ssoReturn, page.origin, companyDomain)) {
    pageNavigation.replace(new URL(ssoReturn, page.origin).href);
    return true;
  }
  if (token !== null || ssoReturn !== null) {
    query.delete('token');
    query.delete('sso_return');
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
  probeUnderway = true;
  pageNavigation.replace(`${webAppUrl}/sso/silent?return=${encodeURIComponent(page.href)}`);
}
