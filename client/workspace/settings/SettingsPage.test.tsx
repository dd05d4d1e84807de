import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { setUnreadTotal } from '../../core/app/unreadTotal';
import { endpoints } from '../../core/env/endpoints';
import { pageNavigation } from '../../core/env/navigation';
import { keptCollection } from '../../core/session/keptRecords';
import { makeUser, signInPage } from '../../core/session/testing';
import { tokenStore } from '../../core/session/tokenStore';
import type { SessionUser } from '../../core/session/user';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { renderClient, testPages } from '../../core/testing/renderClient';
import type { KeptEntry } from '../../chat/outbox/outbox';
import { dropUserKeeping } from '../../chat/outbox/userOutbox';
import { THEME_STORAGE_KEY } from '../themes/catalogue';
import { SettingsPage } from './SettingsPage';

let server: FakeServer;
let assign: ReturnType<typeof vi.spyOn>;

function openSettings(user: SessionUser) {
  tokenStore.set('tok');
  server.on('GET /auth/me', Response.json(user));
  renderClient({ path: '/settings', pages: { ...testPages, settings: <SettingsPage /> } });
  return screen.findByRole('heading', { name: 'Settings', level: 1 });
}

const card = (title: string) => screen.getByRole('region', { name: title });

beforeEach(() => {
  server = stubChatServer();
  assign = vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
});
afterEach(async () => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  await dropUserKeeping();
  localStorage.clear();
  act(() => setUnreadTotal(0));
});

describe('Settings page', () => {
  it('shows the cards in order, in a browser without the monitoring card', async () => {
    await openSettings(makeUser());
    expect(screen.getByText('Manage your preferences.')).toBeInTheDocument();
    expect(screen.getAllByRole('region').map((region) => within(region).getAllByRole('heading')[0]!.textContent)).toEqual([
      'Account',
      'Notifications',
      'Appearance',
      'Log out',
    ]);
    expect(card('Appearance')).toHaveAttribute('data-tour', 'settings-appearance');
  });

  it.each([
    ['SALES_REP', 'SALES REP'],
    ['COMPANY_ADMIN', 'COMPANY ADMIN'],
    ['USER', 'USER'],
  ])('shows the role %s as %s beside the name and address', async (role, shown) => {
    await openSettings(makeUser({ role, fullName: 'Diego Alvarez', email: 'diego@lumen.example' }));
    const account = card('Account');
    expect(within(account).getByText('diego@lumen.example')).toBeInTheDocument();
    expect(within(account).getByText(shown)).toBeInTheDocument();
    expect(within(account).getByText('PNG, JPEG, WebP or GIF, up to 5 MB. Cropped to a square.')).toBeInTheDocument();
  });

  it('removes the photo after the question, and every avatar falls back to the initials', async () => {
    server.on('DELETE /auth/me/avatar', Response.json({ avatarUrl: null }));
    await openSettings(makeUser({ fullName: 'Hana Sato', avatarUrl: 'http://localhost:3001/files/a.png' }));
    const user = userEvent.setup();
    await user.click(within(card('Account')).getByRole('button', { name: 'Remove' }));
    const question = await screen.findByRole('alertdialog', { name: 'Remove the photo?' });
    expect(question).toHaveTextContent('Your initials will show instead.');
    await user.click(within(question).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(within(card('Account')).queryByRole('button', { name: 'Remove' })).toBeNull());
    expect(server.requestsTo('DELETE /auth/me/avatar')).toHaveLength(1);
    expect(document.querySelectorAll('img[src$="/files/a.png"]')).toHaveLength(0);
    expect(within(screen.getByRole('banner')).getByText('HS')).toBeInTheDocument();
    expect(within(card('Account')).getByRole('button', { name: 'Upload photo' })).toBeInTheDocument();
  });

  it('keeps the photo when the server refuses its removal', async () => {
    server.on('DELETE /auth/me/avatar', Response.json({ error: 'Storage is full.' }, { status: 500 }));
    await openSettings(makeUser({ avatarUrl: 'http://localhost:3001/files/a.png' }));
    const user = userEvent.setup();
    await user.click(within(card('Account')).getByRole('button', { name: 'Remove' }));
    await user.click(within(await screen.findByRole('alertdialog', { name: 'Remove the photo?' })).getByRole('button', { name: 'Remove' }));
    expect(await screen.findByRole('dialog', { name: 'Photo not removed' })).toBeInTheDocument();
    expect(within(card('Account')).getByRole('button', { name: 'Remove' })).toBeInTheDocument();
  });

  it('changes the theme from the Appearance card and remembers it', async () => {
    await openSettings(makeUser());
    const user = userEvent.setup();
    const swatches = within(card('Appearance'));
    await user.click(swatches.getByRole('button', { name: 'Monokai' }));
    expect(swatches.getByRole('button', { name: 'Monokai' })).toHaveAttribute('aria-pressed', 'true');
    expect(swatches.getAllByRole('button', { pressed: true })).toHaveLength(1);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('monokai');
  });

  it('logs out only after the question: the server hears it and the page leaves for the sign-in address with storage cleared', async () => {
    server.on('POST /auth/logout', new Response(null, { status: 204 }));
    await openSettings(makeUser({ email: 'hana@lumen.example' }));
    localStorage.setItem('zelvo-monitor-log', '[]');
    const user = userEvent.setup();
    const logOut = card('Log out');
    expect(logOut).toHaveTextContent('Signed in as hana@lumen.example. Logging out also stops notifications on this device.');

    await user.click(within(logOut).getByRole('button', { name: 'Log out' }));
    const question = await screen.findByRole('alertdialog', { name: 'Log out?' });
    expect(question).toHaveTextContent("You'll need to sign in again to see your chats.");
    await user.click(within(question).getByRole('button', { name: 'Cancel' }));
    expect(server.requestsTo('POST /auth/logout')).toHaveLength(0);

    await user.click(within(logOut).getByRole('button', { name: 'Log out' }));
    await user.click(within(await screen.findByRole('alertdialog', { name: 'Log out?' })).getByRole('button', { name: 'Log out' }));
    await waitFor(() => expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl)));
    expect(server.requestsTo('POST /auth/logout')).toHaveLength(1);
    expect(localStorage.length).toBe(0);
    expect(within(logOut).getByRole('button', { name: /Log out/ })).toBeDisabled();
  });

  it('asks first when messages have not been sent yet, and they go with the sign-out', async () => {
    server.on('POST /auth/logout', new Response(null, { status: 204 }));
    server.on('POST /api/chat/channels/c-1/messages', () => Promise.reject(new TypeError('Failed to fetch')));
    const hana = makeUser({ email: 'hana@lumen.example' });
    const kept = keptCollection<KeptEntry>('outbox', hana.id);
    for (const [order, body] of ['one', 'two'].entries()) {
      const clientMessageId = `00000000-0000-4000-8000-00000000000${order}`;
      await kept.put(clientMessageId, { clientMessageId, channelId: 'c-1', body, attachments: [], createdAt: '2026-12-16T09:00:00.000Z', order, error: null });
    }
    await openSettings(hana);
    const user = userEvent.setup();
    await user.click(within(card('Log out')).getByRole('button', { name: 'Log out' }));
    const question = await screen.findByRole('alertdialog', { name: 'Log out?' });
    expect(question).toHaveTextContent("2 messages haven't been sent yet. Log out anyway?");
    await user.click(within(question).getByRole('button', { name: 'Log out' }));
    await waitFor(() => expect(assign).toHaveBeenCalledWith(signInPage(endpoints.loginUrl)));
    expect(await kept.all()).toEqual([]);
  });
});
