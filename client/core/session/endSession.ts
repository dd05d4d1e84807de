import { setUnreadTotal } from '../app/unreadTotal';
import { invokeHost } from '../env/host';
import { pageNavigation } from '../env/navigation';
import { endpoints } from '../env/endpoints';
import { forgetKeptRecords } from './keptRecords';
import { signInAddress } from './signInHandOff';
import { SSO_PROBED_KEY } from './tokenStore';

/**
 * The one way a session ends: everything stored by the page goes, except the
 * marker that this tab has already tried silent sign-in, and the page loads
 * `target` afresh. Going to the sign-in address, the tab waits for the token
 * it will bring back (web mode).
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
  // Unsent messages and drafts; an explicit sign-out has removed them already (a sign-out task).
  void forgetKeptRecords();
  try {
    sessionStorage.clear();
    if (probed !== null) sessionStorage.setItem(SSO_PROBED_KEY, probed);
  } catch {
    // no session storage
  }
  // The badge, the bubble and the tray show no one's unread count (a 401 ends a session too).
  setUnreadTotal(0);
  void invokeHost('set_unread', { count: 0 }).catch(() => undefined);
  pageNavigation.assign(target === endpoints.loginUrl ? signInAddress() : target);
}
