import { pageNavigation } from '../env/navigation';
import { detectEnvironment, type NativeShell } from '../env/environment';
import { endpoints } from '../env/endpoints';
import { awaitHandOff } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import { applyStatusBarStyle, BOOT_TIMING } from './bootSplash';
import { COMPACT_CLASS, COMPACT_QUERY, startLayoutMode } from './layoutMode';
import { startClient } from './startClient';

const web = detectEnvironment({});
const native = detectEnvironment({ __ZELVO_NATIVE__: { platform: 'android' } as NativeShell });
const compact = () => document.documentElement.classList.contains(COMPACT_CLASS);

function fakeMediaQuery(matches: boolean) {
  const query = new EventTarget() as MediaQueryList & EventTarget;
  Object.assign(query, { matches, media: COMPACT_QUERY });
  const change = (next: boolean) => {
    Object.assign(query, { matches: next });
    query.dispatchEvent(Object.assign(new Event('change'), { matches: next }));
  };
  return { matchMedia: vi.fn(() => query), change };
}

describe('layout mode', () => {
  afterEach(() => document.documentElement.classList.remove(COMPACT_CLASS));

  it('follows the 768 px query outside the desktop panel', () => {
    const media = fakeMediaQuery(false);
    startLayoutMode({ isDesktop: false }, media.matchMedia);
    expect(media.matchMedia).toHaveBeenCalledWith('(max-width: 768px)');
    expect(compact()).toBe(false);
    media.change(true);
    expect(compact()).toBe(true);
    media.change(false);
    expect(compact()).toBe(false);
  });

  it('stays compact in the desktop panel however wide it is', () => {
    const media = fakeMediaQuery(false);
    startLayoutMode({ isDesktop: true }, media.matchMedia);
    expect(compact()).toBe(true);
    media.change(false);
    expect(compact()).toBe(true);
    expect(media.matchMedia).not.toHaveBeenCalled();
  });
});

describe('start-up in a browser tab', () => {
  let replace: ReturnType<typeof vi.spyOn>;
  const render = vi.fn();
  const at = (address: string) => window.history.replaceState(null, '', address);

  beforeEach(() => {
    replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    render.mockReset();
  });
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
    sessionStorage.clear();
    at('/');
  });

  it('takes the token off the address bar and renders without probing', () => {
    at(`/scrum?token=abc&board=7&${awaitHandOff()}`);
    startClient(render, web);
    expect(tokenStore.get()).toBe('abc');
    expect(`${location.pathname}${location.search}`).toBe('/scrum?board=7');
    expect(replace).not.toHaveBeenCalled();
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('probes the web application once when signed out, with this address to come back to', () => {
    at('/library');
    startClient(render, web);
    const back = new URL(location.href);
    back.searchParams.set('sign_in_state', sessionStorage.getItem('zelvo_sign_in_state')!);
    expect(replace).toHaveBeenCalledWith(`${endpoints.webAppUrl}/sso/silent?return=${encodeURIComponent(back.href)}`);
    startClient(render, web);
    expect(replace).toHaveBeenCalledTimes(1);
  });

  it('leaves for an allowed return address without rendering', () => {
    at(`/?token=abc&sso_return=${encodeURIComponent('/settings')}`);
    startClient(render, web);
    expect(replace).toHaveBeenCalledWith(`${location.origin}/settings`);
    expect(render).not.toHaveBeenCalled();
  });
});

describe('start-up in the mobile shell', () => {
  let shell: NativeShell & { calls: string[] };
  const render = vi.fn();
  const classes = () => ['boot', 'boot-play', 'boot-done'].filter((name) => document.documentElement.classList.contains(name));

  beforeEach(() => {
    vi.useFakeTimers();
    render.mockReset();
    const calls: string[] = [];
    shell = {
      calls,
      platform: 'android',
      onBackButton: () => undefined,
      onResume: () => undefined,
      canGoBack: () => false,
      minimizeApp: () => undefined,
      hideSplash: (options) => calls.push(`hide splash ${options.fadeOutDuration}`),
      setStatusBarStyle: (style) => calls.push(`status bar ${style}`),
    };
    window.__ZELVO_NATIVE__ = shell;
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__ZELVO_NATIVE__;
    document.getElementById('boot-splash')?.remove();
    document.documentElement.classList.remove('native-app', 'boot', 'boot-play', 'boot-done');
  });

  it('renders at once and drops the shell’s splash when the page has none', () => {
    startClient(render, native);
    expect(render).toHaveBeenCalledTimes(1);
    expect(shell.calls).toEqual(['hide splash 0']);
    expect(document.documentElement).toHaveClass('native-app');
  });

  it('plays the splash once the page is idle, renders under it and removes it', async () => {
    const splash = document.body.appendChild(Object.assign(document.createElement('div'), { id: 'boot-splash' }));
    startClient(render, native);
    expect(classes()).toEqual(['boot']);
    await vi.advanceTimersByTimeAsync(BOOT_TIMING.fallbackDelay);
    await vi.advanceTimersToNextFrame();
    expect(classes()).toEqual(['boot', 'boot-play']);
    expect(shell.calls).toEqual(['status bar dark', 'hide splash 0']);

    applyStatusBarStyle('light');
    await vi.advanceTimersByTimeAsync(BOOT_TIMING.playToRender - 1);
    expect(render).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(render).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(BOOT_TIMING.playToFade - BOOT_TIMING.playToRender);
    expect(classes()).toEqual(['boot', 'boot-play', 'boot-done']);
    expect(shell.calls.at(-1)).toBe('status bar light');
    expect(splash.isConnected).toBe(true);
    await vi.advanceTimersByTimeAsync(BOOT_TIMING.fadeToRemove);
    expect(splash.isConnected).toBe(false);
    expect(classes()).toEqual([]);

    applyStatusBarStyle('dark');
    expect(shell.calls.at(-1)).toBe('status bar dark');
  });
});
