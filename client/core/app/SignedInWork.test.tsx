import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useEffect } from 'react';
import { Link } from 'react-router';
import { pageNavigation } from '../env/navigation';
import { makeUser } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import type { SessionUser } from '../session/user';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { renderClient, routerPath, testPages } from '../testing/renderClient';

const lifecycle: string[] = [];

function Work() {
  useEffect(() => {
    lifecycle.push('mounted');
    return () => void lifecycle.push('unmounted');
  }, []);
  return null;
}

describe('signed-in work', () => {
  let server: FakeServer;
  const signedInAs = (user: SessionUser) => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(user));
  };
  const pages = { ...testPages, library: <Link to="/login">to sign-in</Link> };

  beforeEach(() => {
    lifecycle.length = 0;
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('starts once the user is known and stays through re-fetches, failed ones and route changes, the sign-in page included', async () => {
    signedInAs(makeUser());
    renderClient({ path: '/library', pages, signedInWork: <Work /> });
    expect(lifecycle).toEqual([]);
    await waitFor(() => expect(lifecycle).toEqual(['mounted']));

    server.on('GET /auth/me', Response.json({ error: 'restarting' }, { status: 503 }));
    act(() => void window.dispatchEvent(new Event('online')));
    await waitFor(() => expect(server.requestsTo('GET /auth/me')).toHaveLength(2));
    server.on('GET /auth/me', Response.json(makeUser({ fullName: 'Ada King' })));
    act(() => void window.dispatchEvent(new Event('online')));
    await screen.findByText('Ada King');

    await userEvent.click(screen.getByRole('link', { name: 'to sign-in' }));
    await waitFor(() => expect(routerPath()).toBe('/'));
    expect(lifecycle).toEqual(['mounted']);
  });

  it.each([
    ['nobody is signed in', () => undefined],
    ['the user lacks the chat module', () => signedInAs(makeUser({ modules: ['PROJECTS'] }))],
  ])('does not run when %s', async (_name, arrange) => {
    arrange();
    renderClient({ signedInWork: <Work /> });
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(lifecycle).toEqual([]);
  });
});
