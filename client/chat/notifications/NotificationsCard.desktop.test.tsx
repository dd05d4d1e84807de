import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { DesktopHost } from '../../core/env/environment';

// In the desktop host: the switch, the permission text and the test notification.
let permission = 'granted';
const invoke = vi.fn<DesktopHost['invoke']>(async (command) => {
  if (command === 'notification.permission_state') return permission;
  if (command === 'notification.request_permission') return permission;
  return null;
});
window.__ZELVO_HOST__ = { invoke, listen: async () => () => undefined, ready: Promise.resolve() };

const { NotificationsCard } = await import('./NotificationsCard');
const { DESKTOP_SWITCH_KEY } = await import('./desktopNotifications');

const commands = () => invoke.mock.calls.map(([command]) => command);
const DENIED = 'Notifications are turned off for Zelvo Chat in your computer’s settings.';

afterEach(() => {
  invoke.mockClear();
  permission = 'granted';
  localStorage.clear();
});
afterAll(() => {
  delete window.__ZELVO_HOST__;
});

describe('the notifications card in the desktop host', () => {
  it('explains the bubble badge and offers the switch, on unless stored "off"', () => {
    localStorage.setItem(DESKTOP_SWITCH_KEY, 'sometimes');
    render(<NotificationsCard />);
    expect(screen.getByText(/New messages show as a badge on the chat bubble and as a system notification/)).toBeInTheDocument();
    expect(screen.getByRole('switch', { name: 'Show desktop notifications' })).toBeChecked();
    expect(screen.getByRole('switch')).toHaveAccessibleDescription('A pop-up with the sender and message when you’re not looking at that chat.');
  });

  it('stores the switch and asks for the permission when it is turned on', async () => {
    localStorage.setItem(DESKTOP_SWITCH_KEY, 'off');
    render(<NotificationsCard />);
    const toggle = screen.getByRole('switch');
    expect(toggle).not.toBeChecked();
    expect(commands()).toEqual([]);
    await userEvent.click(toggle);
    expect(localStorage.getItem(DESKTOP_SWITCH_KEY)).toBe('on');
    await waitFor(() => expect(commands()).toContain('notification.permission_state'));
    await userEvent.click(toggle);
    expect(localStorage.getItem(DESKTOP_SWITCH_KEY)).toBe('off');
  });

  it.each<[string, boolean, string]>([
    ['on a Mac', true, ' Turn them on in System Settings → Notifications → Zelvo Chat.'],
    ['elsewhere', false, ' Turn them on in your system’s notification settings.'],
  ])('says where to turn notifications on when they are denied, %s', async (_case, mac, hint) => {
    permission = 'denied';
    render(<NotificationsCard mac={mac} />);
    expect(await screen.findByText(DENIED + hint)).toBeInTheDocument();
    expect(commands()).toEqual(['notification.permission_state', 'notification.request_permission']);
  });

  it('sends a test notification once the permission is granted, and none without it', async () => {
    render(<NotificationsCard />);
    await userEvent.click(screen.getByRole('button', { name: 'Send a test' }));
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('notification.show', {
        title: 'Zelvo Chat',
        body: 'Notifications are working. New messages will show up like this.',
      }),
    );
    invoke.mockClear();
    permission = 'denied';
    await userEvent.click(screen.getByRole('button', { name: 'Send a test' }));
    expect(await screen.findByText(new RegExp(`^${DENIED}`))).toBeInTheDocument();
    expect(commands()).not.toContain('notification.show');
  });
});
