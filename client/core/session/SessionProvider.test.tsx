import { act, render, screen, waitFor } from '@testing-library/react';
import { getUnreadTotal, setUnreadTotal } from '../app/unreadTotal';
import { endpoints } from '../env/endpoints';
import { pageNavigation } from '../env/navigation';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { logout, SessionProvider, useSession } from './SessionProvider';
import { onSignOut } from './signOutTasks';
import { makeUser } from './testing';
import { SSO_PROBED_KEY, tokenStore } from './tokenStore';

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
    ['the server fails', () => server.on('GET /auth/me', Response.json({ error: 'boom' }, { status: 500 }))],
    ['the server cannot be reached', () => server.on('GET /auth/me', () => Promise.reject(new TypeError('Failed to fetch')))],
  ])('ends the session when %s loading the user', async (_name, arrange) => {
    tokenStore.set('tok');
    sessionStorage.setItem(SSO_PROBED_KEY, '1');
    arrange();
    renderSession();
    await waitFor(() => expect(assign).toHaveBeenCalledWith(endpoints.loginUrl));
    expect(tokenStore.get()).toBeNull();
    expect(sessionStorage.getItem(SSO_PROBED_KEY)).toBe('1');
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
      expect(assign).toHaveBeenCalledWith(endpoints.loginUrl);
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
    expect(steps).toEqual(['web push removed', 'logout request, unread 0', `navigate ${endpoints.loginUrl}`]);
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
    expect(steps).toEqual([`navigate ${endpoints.loginUrl}`]);
  });
});
