import { act, render, screen, waitFor } from '@testing-library/react';
import { getUnreadTotal, setUnreadTotal } from '../app/unreadTotal';
import { endpoints } from '../env/endpoints';
import { pageNavigation } from '../env/navigation';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { FIRST_LOAD_RETRY_MS, logout, SessionProvider, useSession } from './SessionProvider';
import { useFakeTimersWithTestingLibrary } from '../testing/fakeTimers';
import { onSignOut } from './signOutTasks';
import { makeUser, signInPage } from './testing';
import { tokenStore } from './tokenStore';

function SessionState() {
  const { user, loading } = useSession();
  return <p>{loading ? 'loading' : (user?.fullName ?? 'nobody')}</p>;
}

const renderSession = () =>
  render(
    <SessionProvider>
      <SessionState />
    </SessionProvider>,
  );

function setVisibility(state: DocumentVisibilityState) {
  vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(state);
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('SessionProvider', () => {
  let server: FakeServer;
  let assign: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    server = stubChatServer();
    assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
    sessionStorage.clear();
  });

  it('finishes loading at once without a token and asks the server nothing', () => {
    renderSession();
    expect(screen.getByText('nobody')).toBeInTheDocument();
    expect(server.requests).toEqual([]);
  });

  it('loads the user with the stored token', async () => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace Hopper' })));
    renderSession();
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('Grace Hopper')).toBeInTheDocument();
    expect(server.requestsTo('GET /auth/me')[0]!.headers.Authorization).toBe('Bearer tok');
    expect(assign).not.toHaveBeenCalled();
  });

  it.each([
    ['the server fails', () => Response.json({ error: 'boom' }, { status: 503 })],
    ['the server cannot be reached', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('keeps the session when %s at start, and loads the user at the next wake-up', async (_name, failure) => {
    tokenStore.set('tok');
    localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
    server.on('GET /auth/me', failure);
    renderSession();
    await waitFor(() => expect(server.requestsTo('GET /auth/me')).toHaveLength(1));
    await act(() => Promise.resolve());
    expect(screen.getByText('loading')).toBeInTheDocument();
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace Hopper' })));
    act(() => void window.dispatchEvent(new Event('online')));
    expect(await screen.findByText('Grace Hopper')).toBeInTheDocument();
    expect(assign).not.toHaveBeenCalled();
    expect(tokenStore.get()).toBe('tok');
    expect(localStorage.getItem('zelvo-v3-theme-v2')).toBe('monokai');
  });

  it('keeps the last user when a re-fetch fails, and takes the new record once the server answers again', async () => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace Hopper' })));
    renderSession();
    await screen.findByText('Grace Hopper');
    server.on('GET /auth/me', Response.json({ error: 'restarting' }, { status: 502 }));
    setVisibility('visible');
    await waitFor(() => expect(server.requestsTo('GET /auth/me')).toHaveLength(2));
    await act(() => Promise.resolve());
    expect(screen.getByText('Grace Hopper')).toBeInTheDocument();
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace B. Hopper' })));
    act(() => void window.dispatchEvent(new Event('zelvo:resume')));
    expect(await screen.findByText('Grace B. Hopper')).toBeInTheDocument();
    expect(assign).not.toHaveBeenCalled();
  });

  describe('while the server stays away at start', () => {
    beforeEach(() => useFakeTimersWithTestingLibrary());
    afterEach(() => vi.useRealTimers());

    it('tries the first load again every few seconds until it succeeds', async () => {
      tokenStore.set('tok');
      server.on('GET /auth/me', () => Promise.reject(new TypeError('Failed to fetch')));
      renderSession();
      await act(() => vi.advanceTimersByTimeAsync(FIRST_LOAD_RETRY_MS * 2));
      expect(server.requestsTo('GET /auth/me')).toHaveLength(3);
      server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace Hopper' })));
      await act(() => vi.advanceTimersByTimeAsync(FIRST_LOAD_RETRY_MS));
      expect(screen.getByText('Grace Hopper')).toBeInTheDocument();
      await act(() => vi.advanceTimersByTimeAsync(FIRST_LOAD_RETRY_MS * 3));
      expect(server.requestsTo('GET /auth/me')).toHaveLength(4);
    });
  });

  it('ends the session once, not twice, when the server answers 401', async () => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json({ error: 'expired' }, { status: 401 }));
    renderSession();
    await waitFor(() => expect(assign).toHaveBeenCalled());
    await act(() => Promise.resolve());
    expect(assign).toHaveBeenCalledTimes(1);
  });

  it('loads the user again whenever the page becomes visible', async () => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace Hopper' })));
    renderSession();
    await screen.findByText('Grace Hopper');
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Grace B. Hopper' })));
    setVisibility('hidden');
    expect(server.requestsTo('GET /auth/me')).toHaveLength(1);
    setVisibility('visible');
    expect(await screen.findByText('Grace B. Hopper')).toBeInTheDocument();
  });

  describe('restored from the back-forward cache', () => {
    const restore = () => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }));

    it('ends the session when the token is gone meanwhile', async () => {
      renderSession();
      restore();
      expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl));
    });

    it('loads the user again while the token is there', async () => {
      tokenStore.set('tok');
      server.on('GET /auth/me', Response.json(makeUser()));
      renderSession();
      await screen.findByText('Ada Lovelace');
      restore();
      await waitFor(() => expect(server.requestsTo('GET /auth/me')).toHaveLength(2));
      window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: false }));
      expect(server.requestsTo('GET /auth/me')).toHaveLength(2);
    });
  });
});

describe('logout', () => {
  let server: FakeServer;
  const steps: string[] = [];
  beforeEach(() => {
    steps.length = 0;
    server = stubChatServer();
    server.on('POST /auth/logout', () => {
      steps.push(`logout request, unread ${getUnreadTotal()}`);
      return Response.json({ ok: true });
    });
    vi.spyOn(pageNavigation, 'assign').mockImplementation((url) => steps.push(`navigate ${url}`));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('removes push registrations, zeroes the unread count, tells the server, then ends the session', async () => {
    tokenStore.set('tok');
    setUnreadTotal(4);
    const stopA = onSignOut(async () => {
      await Promise.resolve();
      steps.push('web push removed');
    });
    const stopB = onSignOut(() => Promise.reject(new Error('no device registration')));
    await logout();
    stopA();
    stopB();
    expect(steps).toEqual(['web push removed', 'logout request, unread 0', expect.stringMatching(`^navigate ${endpoints.loginUrl}\\?return=`)]);
    expect(server.requestsTo('POST /auth/logout')[0]!.headers).toEqual({ Authorization: 'Bearer tok' });
  });

  it.each([
    ['without a token', () => undefined, 0],
    ['when the server cannot be reached', () => tokenStore.set('tok'), 1],
  ])('still ends the session %s', async (_name, arrange, logoutRequests) => {
    arrange();
    server.on('POST /auth/logout', () => Promise.reject(new TypeError('Failed to fetch')));
    await logout();
    expect(server.requestsTo('POST /auth/logout')).toHaveLength(logoutRequests);
    expect(steps).toEqual([expect.stringMatching(`^navigate ${endpoints.loginUrl}\\?return=`)]);
  });
});
