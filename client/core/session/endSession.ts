import { pageNavigation } from '../env/navigation';
import { SSO_PROBED_KEY } from './tokenStore';

/**
 * The one way a session ends: everything stored by the page goes, except the
 * marker that this tab has already tried silent sign-in, and the page loads
 * `target` afresh.
 */
export function endSession(target = '/login'): void {
  let probed: string | null = null;
  try {
    probed = sessionStorage.getItem(SSO_PROBED_KEY);
  } catch {
    // no session storage
  }
  try {
    localStorage.clear();
  } catch {
    // no local storage
  }
  try {
    sessionStorage.clear();
    if (probed !== null) sessionStorage.setItem(SSO_PROBED_KEY, probed);
  } catch {
    // no session storage
  }
  pageNavigation.assign(target);
}
