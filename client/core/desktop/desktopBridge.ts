import { environment, type DesktopHost } from '../env/environment';

// The client's one way to the desktop host: every command and shell operation
// the client uses, by name, and the host's events. Outside the desktop host
// each operation has a fallback and nothing reaches a host.

/** One reading of the foreground application and the idle time. */
export interface ActivityReading {
  readonly activeApp: string | null;
  readonly windowTitle: string | null;
  readonly idleSeconds: number;
}

/** Events the host sends to this client's windows, with their payloads. */
export interface HostEvents {
  'panel:open': { originX: number; originY: number };
  'panel:close': null;
  unread: number;
  'monitor:flash': null;
  /** The user went away from the computer (true) or came back (false); sent to the bubble. */
  'user:away': boolean;
  /** The default action of a notification shown with `extra` was invoked (the panel is opened by the host). */
  'notification:action': { extra: Record<string, unknown> };
  /** The system is about to sleep; sent to every window. */
  'system:sleep': null;
  /** The system has woken from sleep: connections made before may have died without a word; sent to every window. */
  'system:resume': null;
  /** Notifications were paused or resumed from the host's menu, or the desktop's do-not-disturb changed; sent to every window. */
  'notifications:quiet': NotificationQuiet;
  /** Text typed into a notification's inline reply, with the `extra` it was shown with. */
  'notification:reply': { extra: Record<string, unknown>; text: string };
}

/** Whether notifications keep quiet: paused until a time (ms since the epoch), or held back by the desktop. */
export interface NotificationQuiet {
  readonly pausedUntil: number | null;
  readonly inhibited: boolean;
}

/** A notification standing for one conversation: a later one with its tag replaces it. */
export interface NotificationOptions {
  readonly tag?: string;
  /** The desktop's category, e.g. "im.received". */
  readonly category?: string;
}

const notQuiet: NotificationQuiet = { pausedUntil: null, inhibited: false };

/** The host's answer, read leniently: anything odd reads as not quiet. */
export function readNotificationQuiet(answer: unknown): NotificationQuiet {
  if (typeof answer !== 'object' || answer === null) return notQuiet;
  const { pausedUntil, inhibited } = answer as Record<string, unknown>;
  return {
    pausedUntil: typeof pausedUntil === 'number' && Number.isFinite(pausedUntil) ? pausedUntil : null,
    inhibited: inhibited === true,
  };
}

/** The page-level notification permission. */
export type NotificationPermissionState = 'default' | 'granted' | 'denied';

export type HostEventName = keyof HostEvents;

export interface DesktopBridge {
  togglePanel(): Promise<void>;
  hidePanel(): Promise<void>;
  dockBubble(): Promise<void>;
  setPanelExpanded(expanded: boolean): Promise<void>;
  /** The host's expanded flag (a page loaded into a shown panel hears no opening). */
  isPanelExpanded(): Promise<boolean>;
  /** The whole panel window's wanted size in CSS pixels, and the edges being dragged. */
  resizePanel(width: number, height: number, fromLeft: boolean, fromTop: boolean, done: boolean): Promise<void>;
  setUnread(count: number): Promise<void>;
  /** Saves into the Downloads folder; answers the saved file's full path. Desktop only. */
  saveDownload(bytes: Blob | ArrayBuffer, fileName: string): Promise<string>;
  /** Shows a saved file in its folder. Desktop only. */
  revealInFolder(path: string): Promise<void>;
  deviceLabel(): Promise<string>;
  collectActivity(): Promise<ActivityReading | null>;
  setMonitoring(active: boolean): Promise<void>;
  flashIndicator(): Promise<void>;
  /** Opens the address in the system's browser. */
  openExternal(url: string): Promise<void>;
  /** Lets the pointer move the current window until the button is released. */
  startDragging(): Promise<void>;
  /** The notification permission as it stands, without asking. */
  notificationPermission(): Promise<NotificationPermissionState>;
  /** Whether the system grants notifications; asked when the permission is "default". */
  isNotificationPermissionGranted(): Promise<boolean>;
  requestNotificationPermission(): Promise<NotificationPermissionState>;
  /** Shows a notification; `extra` comes back with `notification:action` when it is clicked. */
  showNotification(title: string, body: string, extra?: Record<string, unknown>, options?: NotificationOptions): Promise<void>;
  /** Takes the notification with this tag off the screen. */
  withdrawNotification(tag: string): Promise<void>;
  /** Whether notifications keep quiet now; then `notifications:quiet` tells each change. */
  notificationQuiet(): Promise<NotificationQuiet>;
  /** Whether the current window is shown on the screen. */
  isWindowVisible(): Promise<boolean>;
  /** Subscribes to a host event for this window; resolves to the unsubscribe function. */
  on<E extends HostEventName>(event: E, callback: (payload: HostEvents[E]) => void): Promise<() => void>;
}

/** The host object as the host injects it; byte bodies travel through `invokeBytes`. */
export interface HostObject extends DesktopHost {
  invokeBytes?(command: string, body: Blob | ArrayBuffer, headers: Record<string, string>): Promise<unknown>;
}

const permissionState = (answer: unknown): NotificationPermissionState =>
  answer === 'granted' || answer === 'default' ? answer : 'denied';

const nothing = async (): Promise<void> => undefined;

function desktopOnly(operation: string): Promise<never> {
  return Promise.reject(new Error(`${operation} is only available in the desktop app`));
}

/** The bridge over `host`, or the fallbacks when there is no host. */
export function createDesktopBridge(host: HostObject | undefined): DesktopBridge {
  if (host === undefined) {
    return {
      togglePanel: nothing,
      isPanelExpanded: async () => false,
      hidePanel: nothing,
      dockBubble: nothing,
      setPanelExpanded: nothing,
      resizePanel: nothing,
      setUnread: nothing,
      saveDownload: () => desktopOnly('Saving downloads'),
      revealInFolder: () => desktopOnly('Showing files in their folder'),
      deviceLabel: async () => 'web',
      collectActivity: async () => null,
      setMonitoring: nothing,
      flashIndicator: nothing,
      openExternal: nothing,
      startDragging: nothing,
      notificationPermission: async () => 'denied',
      isNotificationPermissionGranted: async () => false,
      requestNotificationPermission: async () => 'denied',
      showNotification: () => desktopOnly('Desktop notifications'),
      withdrawNotification: nothing,
      notificationQuiet: async () => notQuiet,
      // Outside the host the page is its own window, shown while it runs.
      isWindowVisible: async () => true,
      on: async () => () => undefined,
    };
  }

  // Commands without a result answer null; callers get nothing back.
  const command = async (name: string, args: Record<string, unknown> = {}): Promise<void> => {
    await host.invoke(name, args);
  };

  return {
    togglePanel: () => command('toggle_panel'),
    hidePanel: () => command('hide_panel'),
    dockBubble: () => command('dock_bubble'),
    setPanelExpanded: (expanded) => command('set_panel_expanded', { expanded }),
    isPanelExpanded: async () => (await host.invoke('panel_expanded', {})) === true,
    resizePanel: (width, height, fromLeft, fromTop, done) => command('resize_panel', { width, height, fromLeft, fromTop, done }),
    setUnread: (count) => command('set_unread', { count }),
    async saveDownload(bytes, fileName) {
      if (host.invokeBytes === undefined) return desktopOnly('Saving downloads');
      return String(await host.invokeBytes('save_download', bytes, { 'x-file-name': encodeURIComponent(fileName) }));
    },
    revealInFolder: (path) => command('opener.reveal_item', { path }),
    deviceLabel: async () => String(await host.invoke('device_label', {})),
    collectActivity: async () => ((await host.invoke('collect_activity', {})) as ActivityReading | null) ?? null,
    setMonitoring: (active) => command('set_monitoring', { active }),
    flashIndicator: () => command('flash_indicator'),
    openExternal: (url) => command('opener.open_url', { url }),
    startDragging: () => command('window.start_dragging'),
    notificationPermission: async () => permissionState(await host.invoke('notification.permission_state', {})),
    isNotificationPermissionGranted: async () => (await host.invoke('notification.is_permission_granted', {})) === true,
    requestNotificationPermission: async () => permissionState(await host.invoke('notification.request_permission', {})),
    showNotification: (title, body, extra, options) =>
      command('notification.show', { title, body, ...(extra === undefined ? {} : { extra }), ...options }),
    withdrawNotification: (tag) => command('notification.remove_active', { tag }),
    notificationQuiet: async () => readNotificationQuiet(await host.invoke('notification_quiet', {})),
    isWindowVisible: async () => (await host.invoke('window.is_visible', {})) === true,
    on: (event, callback) => host.listen(event, (payload) => callback(payload as HostEvents[typeof event])),
  };
}

/** The bridge of this page: the host's when the page runs in the desktop host. */
export const desktopBridge: DesktopBridge = createDesktopBridge(environment.isDesktop ? window.__ZELVO_HOST__ : undefined);
