// Which of the three settings the client runs in, decided once when the page
// loads: the desktop host's panel, the mobile shell, or a browser tab.

/** The object the desktop host injects into its own documents. */
export interface DesktopHost {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  readonly ready: Promise<void>;
}

/** The object the mobile shell injects; `platform` is 'android' or 'ios' on a device. */
export interface NativeShell {
  readonly platform: string;
  onBackButton(handler: () => void): void;
  onResume(handler: () => void): void;
  canGoBack(): boolean;
  minimizeApp(): void;
  hideSplash(options: { fadeOutDuration: number }): void;
  setStatusBarStyle(style: 'dark' | 'light'): void;
}

declare global {
  interface Window {
    __ZELVO_HOST__?: DesktopHost;
    __ZELVO_NATIVE__?: NativeShell;
  }
}

export type ClientMode = 'desktop' | 'native' | 'web';

export interface Environment {
  readonly isDesktop: boolean;
  readonly isNativeApp: boolean;
  readonly isPackagedApp: boolean;
  readonly mode: ClientMode;
}

export function detectEnvironment(scope: Pick<Window, '__ZELVO_HOST__' | '__ZELVO_NATIVE__'>): Environment {
  const isDesktop = typeof scope.__ZELVO_HOST__ === 'object' && scope.__ZELVO_HOST__ !== null;
  const platform = scope.__ZELVO_NATIVE__?.platform;
  const isNativeApp = !isDesktop && (platform === 'android' || platform === 'ios');
  return {
    isDesktop,
    isNativeApp,
    isPackagedApp: isDesktop || isNativeApp,
    mode: isDesktop ? 'desktop' : isNativeApp ? 'native' : 'web',
  };
}

/** The flags of this page. They never change while it lives. */
export const environment: Environment = detectEnvironment(window);
