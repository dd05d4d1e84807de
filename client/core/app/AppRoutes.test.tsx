import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { endpoints } from '../env/endpoints';
import { pageNavigation } from '../env/navigation';
import { makeUser, signInPage } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import type { SessionUser } from '../session/user';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { renderClient, routerPath } from '../testing/renderClient';
import { setUnreadTotal } from './unreadTotal';

const ADMIN = makeUser({ fullName: 'Sofia Marquez', role: 'COMPANY_ADMIN' });
const MEMBER = makeUser({ fullName: 'Priya Nair', role: 'USER' });
const NO_CHAT = makeUser({ modules: ['PROJECTS'] });

describe('routes and guards', () => {
  let server: FakeServer;
  let assign: ReturnType<typeof vi.spyOn>;

  const signedInAs = (user: SessionUser) => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(user));
  };

  beforeEach(() => {
    server = stubChatServer();
    assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
    act(() => setUnreadTotal(0));
  });

  it.each(['/', '/library', '/scrum', '/settings', '/users-roles'])('sends a signed-out visitor of %s to the sign-in address', (path) => {
    renderClient({ path });
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl));
  });

  it('shows the spinner while the user loads and the shell once it is there', async () => {
    signedInAs(MEMBER);
    renderClient({ path: '/library' });
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Library page' })).toBeInTheDocument();
    expect(screen.getByRole('banner')).toHaveTextContent('Priya Nair');
    expect(assign).not.toHaveBeenCalled();
  });

  it.each([
    ['web mode', false],
    ['the desktop app', true],
  ])('in %s, /login is the sign-in page only in the apps', async (_name, packagedApp) => {
    renderClient({ path: '/login', packagedApp });
    if (packagedApp) {
      expect(screen.getByRole('heading', { name: 'Sign in to Team Chat' })).toBeInTheDocument();
      expect(assign).not.toHaveBeenCalled();
    } else {
      expect(routerPath()).toBe('/');
      expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl));
    }
  });

  it('sends an unknown path to the start page', async () => {
    signedInAs(MEMBER);
    renderClient({ path: '/nowhere/at/all' });
    expect(await screen.findByRole('heading', { name: 'Chat page' })).toBeInTheDocument();
    expect(routerPath()).toBe('/');
  });

  it.each([
    ['a member', MEMBER, 'Chat page', '/'],
    ['an admin', ADMIN, 'Admin page', '/users-roles'],
    ['a super admin', makeUser({ role: 'SUPER_ADMIN' }), 'Admin page', '/users-roles'],
  ])('on /users-roles, %s sees the %s', async (_name, user, heading, path) => {
    signedInAs(user);
    renderClient({ path: '/users-roles' });
    expect(await screen.findByRole('heading', { name: heading })).toBeInTheDocument();
    expect(routerPath()).toBe(path);
  });

  it.each([
    ['/', NO_CHAT],
    ['/settings', NO_CHAT],
    ['/users-roles', { ...NO_CHAT, role: 'COMPANY_ADMIN' }],
  ])('on %s, a user without Team Chat sees the module-unavailable card', async (path, user) => {
    signedInAs(user);
    renderClient({ path });
    const link = await screen.findByRole('link', { name: 'Go to Applications' });
    expect(link).toHaveAttribute('href', `${endpoints.webAppUrl}/applications`);
    expect(screen.getByRole('heading', { name: /Team Chat/ })).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).not.toBeInTheDocument();
  });

  it('lets a user without Team Chat log out from the module-unavailable card', async () => {
    signedInAs(NO_CHAT);
    server.on('POST /auth/logout', new Response(null, { status: 204 }));
    renderClient({ path: '/' });
    await userEvent.click(await screen.findByRole('button', { name: 'Log out' }));
    await waitFor(() => expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl)));
    expect(server.requestsTo('POST /auth/logout')).toHaveLength(1);
    expect(tokenStore.get()).toBeNull();
  });
});

describe('application shell', () => {
  let server: FakeServer;

  async function shellFor(user: SessionUser, path = '/') {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(user));
    renderClient({ path });
    return screen.findByRole('navigation', { name: 'Main' });
  }

  beforeEach(() => {
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
    act(() => setUnreadTotal(0));
  });

  it('shows who is signed in, with the role in words', async () => {
    await shellFor(ADMIN);
    const header = screen.getByRole('banner');
    expect(within(header).getByText('Team Chat')).toBeInTheDocument();
    expect(within(header).getByText('Sofia Marquez')).toBeInTheDocument();
    expect(within(header).getByText('COMPANY ADMIN')).toBeInTheDocument();
    expect(within(header).getByRole('button', { name: 'How to use this app' })).toBeInTheDocument();
  });

  it.each([
    ['a member', MEMBER, ['Chat', 'Library', 'Scrum Board', 'Settings']],
    ['an admin', ADMIN, ['Chat', 'Library', 'Scrum Board', 'Users & Roles', 'Settings']],
  ])('lists the navigation for %s in order', async (_name, user, labels) => {
    const nav = await shellFor(user);
    expect(within(nav).getAllByRole('link').map((link) => link.textContent)).toEqual(labels);
  });

  it('marks the current page and moves between pages', async () => {
    const nav = await shellFor(MEMBER, '/scrum');
    expect(within(nav).getByRole('link', { name: 'Scrum Board' })).toHaveAttribute('aria-current', 'page');
    await userEvent.click(within(nav).getByRole('link', { name: 'Library' }));
    expect(screen.getByRole('heading', { name: 'Library page' })).toBeInTheDocument();
    expect(within(nav).getByRole('link', { name: 'Library' })).toHaveAttribute('aria-current', 'page');
    expect(within(nav).getByRole('link', { name: 'Scrum Board' })).not.toHaveAttribute('aria-current');
  });

  it.each([
    [0, null],
    [7, '7'],
    [99, '99'],
    [100, '99+'],
  ])('shows an unread total of %s on Chat as %s', async (count, text) => {
    const nav = await shellFor(MEMBER);
    act(() => setUnreadTotal(count));
    const badge = within(nav).queryByRole('img', { name: `${count} unread` });
    if (text === null) expect(badge).not.toBeInTheDocument();
    else expect(badge).toHaveTextContent(text);
    if (text !== null) expect(within(nav).getByRole('link', { name: /^Chat/ })).toContainElement(badge);
  });

  it('picks a theme from the popover and closes it, or closes on a press outside', async () => {
    await shellFor(MEMBER);
    const toggle = screen.getByRole('button', { name: 'Choose theme' });
    await userEvent.click(toggle);
    await userEvent.click(screen.getByRole('button', { name: 'Monokai' }));
    expect(document.documentElement).toHaveAttribute('data-theme', 'monokai');
    expect(screen.queryByRole('button', { name: 'Monokai' })).not.toBeInTheDocument();

    await userEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Monokai' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.mouseDown(screen.getByRole('heading', { name: 'Chat page' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Monokai' })).not.toBeInTheDocument());
  });
});
