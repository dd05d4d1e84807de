import { desktopBridge, type DesktopBridge, type NotificationOptions } from '../../core/desktop/desktopBridge';
import { environment } from '../../core/env/environment';
import { notificationBody, notificationTitle, type NotificationFacts } from './notificationText';

// Desktop notifications through the desktop host. The switch lives in local
// storage; anything but "off" (no value, an odd value, blocked storage) is on.

export const DESKTOP_SWITCH_KEY = 'zelvo-chat-desktop-notifications';

export function desktopSwitchOn(): boolean {
  try {
    return localStorage.getItem(DESKTOP_SWITCH_KEY) !== 'off';
  } catch {
    return true;
  }
}

export function setDesktopSwitch(on: boolean): void {
  try {
    localStorage.setItem(DESKTOP_SWITCH_KEY, on ? 'on' : 'off');
  } catch {
    // Blocked storage reads as on, which is what the user sees next time.
  }
}

export type Permission = 'granted' | 'denied';

/** Whether notifications may be shown now, without asking anyone. */
async function permitted(bridge: DesktopBridge): Promise<boolean> {
  const state = await bridge.notificationPermission();
  if (state === 'default') return bridge.isNotificationPermissionGranted();
  return state === 'granted';
}

/** Asks for the permission when it is not granted yet; every failure reads as denied. */
export async function ensurePermission(bridge: DesktopBridge = desktopBridge, inDesktop = environment.isDesktop): Promise<Permission> {
  if (!inDesktop) return 'denied';
  try {
    if (await permitted(bridge)) return 'granted';
    return (await bridge.requestNotificationPermission()) === 'granted' ? 'granted' : 'denied';
  } catch {
    return 'denied';
  }
}

/**
 * Shows a notification when the switch is on and the permission is already
 * granted. Silent about every failure: a missed pop-up must not disturb the chat.
 */
export async function raiseDesktopNotification(
  facts: NotificationFacts,
  extra?: Record<string, unknown>,
  bridge: DesktopBridge = desktopBridge,
  inDesktop = environment.isDesktop,
  options?: NotificationOptions,
): Promise<boolean> {
  if (!inDesktop || !desktopSwitchOn()) return false;
  try {
    if (!(await permitted(bridge))) return false;
    await bridge.showNotification(notificationTitle(facts), notificationBody(facts), extra, options);
    return true;
  } catch {
    return false;
  }
}
