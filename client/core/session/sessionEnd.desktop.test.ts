import type { DesktopHost } from '../env/environment';

// In the desktop host the environment is decided by the injected host object,
// present before any client module loads.
let hostAnswer: () => Promise<unknown> = async () => undefined;
const invoke = vi.fn<DesktopHost['invoke']>(() => hostAnswer());
window.__ZELVO_HOST__ = { invoke, listen: async () => () => undefined, ready: Promise.resolve() };

const { getUnreadTotal, setUnreadTotal } = await import('../app/unreadTotal');
const { pageNavigation } = await import('../env/navigation');
const { profile } = await import('../transport/catalogue');
const { stubChatServer } = await import('../testing/fakeServer');
const { LOGOUT_CALL_LIMIT_MS, logout } = await import('./SessionProvider');
const { onSignOut } = await import('./signOutTasks');
const { tokenStore } = await import('./tokenStore');

const never = () => new Promise<never>(() => undefined);
const unreadToHost = () => invoke.mock.calls.filter(([command]) => command === 'set_unread').map(([, args]) => args);

describe('the end of a session in the desktop host', () => {
  let server: ReturnType<typeof stubChatServer>;
  let navigated: string[];
  beforeEach(() => {
    server = stubChatServer();
    navigated = [];
    vi.spyOn(pageNavigation, 'assign').mockImplementation((url) => void navigated.push(url));
    tokenStore.set('tok');
    setUnreadTotal(4);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    invoke.mockClear();
    hostAnswer = async () => undefined;
    localStorage.clear();
  });
  afterAll(() => {
    delete window.__ZELVO_HOST__;
  });

  it('ended by a 401, tells the host 0 unread so the bubble and the tray show no stale count', async () => {
    server.on('GET /auth/me', Response.json({ error: 'expired' }, { status: 401 }));
    await expect(profile.me()).rejects.toMatchObject({ kind: 'unauthorized' });
    expect(getUnreadTotal()).toBe(0);
    expect(unreadToHost()).toEqual([{ count: 0 }]);
    expect(navigated).toEqual(['/login']);
  });

  describe('"Log out" on a network or host that hangs', () => {
    const stops: (() => void)[] = [];
    const hangTask = () => void stops.push(onSignOut(never));
    const hangServer = () => server.on('POST /auth/logout', never);
    const hangHost = () => void (hostAnswer = never);
    beforeEach(() => {
      vi.useFakeTimers();
      server.on('POST /auth/logout', Response.json({ ok: true }));
    });
    afterEach(() => stops.splice(0).forEach((stop) => stop()));

    // The sign-out tasks run first, then the server and the host together.
    it.each<[string, (() => void)[], number]>([
      ['a sign-out task (removing the push registration)', [hangTask], 1],
      ['the server’s logout', [hangServer], 1],
      ['the host', [hangHost], 1],
      ['a task, the server and the host', [hangTask, hangServer, hangHost], 2],
    ])('still signs out here, once each call has had its time: %s', async (_name, hangs, limits) => {
      for (const hang of hangs) hang();
      const done = logout();
      await vi.advanceTimersByTimeAsync(limits * LOGOUT_CALL_LIMIT_MS - 1);
      expect(navigated).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      await done;
      expect(navigated).toEqual([expect.stringMatching(/^\/login/)]);
      expect(getUnreadTotal()).toBe(0);
      expect(unreadToHost().at(-1)).toEqual({ count: 0 });
      expect(tokenStore.get()).toBeNull();
    });
  });
});
