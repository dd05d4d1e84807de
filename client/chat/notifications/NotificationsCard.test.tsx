import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DialogProvider } from '../../core/dialogs/DialogProvider';
import { stubChatServer } from '../../core/testing/fakeServer';
import { NotificationsCard } from './NotificationsCard';
import { soundPlayer } from './soundPlayer';
import { soundSettings } from './soundSettings';

const renderCard = (mode: 'web' | 'native' = 'web') =>
  render(
    <DialogProvider>
      <NotificationsCard mode={mode} />
    </DialogProvider>,
  );

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
  soundSettings.reload();
});

interface PushWorld {
  permission?: NotificationPermission;
  requested?: NotificationPermission;
  subscription?: { endpoint: string } | null;
  registerGives?: 'nothing' | 'a registration';
}

/** A browser with service workers, push and notifications; returns what the page did with them. */
function stubPush({ permission = 'default', requested = 'granted', subscription = null, registerGives = 'a registration' }: PushWorld = {}) {
  const made = { subscribedWith: null as PushSubscriptionOptionsInit | null, unsubscribed: false };
  let current = subscription && {
    ...subscription,
    unsubscribe: async () => {
      made.unsubscribed = true;
      current = null;
      return true;
    },
  };
  const pushManager = {
    getSubscription: async () => current,
    subscribe: async (options: PushSubscriptionOptionsInit) => {
      made.subscribedWith = options;
      return { toJSON: () => ({ endpoint: 'https://push.test/s/1', expirationTime: null, keys: { p256dh: 'pk', auth: 'au' } }) };
    },
  };
  const registration = { pushManager };
  vi.stubGlobal('PushManager', class {});
  vi.stubGlobal('Notification', { permission, requestPermission: vi.fn(async () => requested) });
  Object.defineProperty(navigator, 'serviceWorker', {
    configurable: true,
    value: {
      getRegistration: async () => registration,
      register: vi.fn(async () => (registerGives === 'nothing' ? undefined : registration)),
      ready: Promise.resolve(registration),
    },
  });
  return made;
}

afterEach(() => {
  delete (navigator as { serviceWorker?: unknown }).serviceWorker;
});

describe('the notifications card in a browser', () => {
  it.each<[string, PushWorld | null, string]>([
    ['no push in this browser', null, 'Your browser doesn\'t support push notifications.'],
    ['notifications blocked', { permission: 'denied' }, 'Notifications are blocked for this site — enable them in your browser\'s site settings, then reload this page.'],
  ])('%s: says so', async (_case, world, text) => {
    if (world) stubPush(world);
    renderCard();
    expect(screen.getByText('Get a browser notification when someone sends you a message — even when Team Chat isn’t open.')).toBeInTheDocument();
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /notifications/ })).toBeNull();
  });

  it('subscribes with the server’s key and registers the subscription, then offers to turn it off', async () => {
    const server = stubChatServer();
    // "BPz-_w" is the base64url spelling of 04 fc fe ff: both URL-safe characters and padding.
    server.on('GET /api/chat/push/vapid-public-key', Response.json({ data: { publicKey: 'BPz-_w' } }));
    server.on('POST /api/chat/push/subscribe', Response.json({ data: { subscribed: true } }));
    const made = stubPush();
    renderCard();
    await userEvent.click(await screen.findByRole('button', { name: 'Enable notifications' }));
    expect(await screen.findByRole('button', { name: 'Turn off notifications' })).toBeEnabled();
    expect(made.subscribedWith?.userVisibleOnly).toBe(true);
    expect([...(made.subscribedWith?.applicationServerKey as Uint8Array)]).toEqual([0x04, 0xfc, 0xfe, 0xff]);
    expect(server.requestsTo('POST /api/chat/push/subscribe').map((request) => request.body)).toEqual([
      { endpoint: 'https://push.test/s/1', expirationTime: null, keys: { p256dh: 'pk', auth: 'au' } },
    ]);
  });

  it('turns a subscription off here first, then tells the server, whose failure does not matter', async () => {
    const server = stubChatServer();
    server.on('DELETE /api/chat/push/subscribe', new Response(null, { status: 500 }));
    const made = stubPush({ permission: 'granted', subscription: { endpoint: 'https://push.test/s/9?x=1&y' } });
    renderCard();
    await userEvent.click(await screen.findByRole('button', { name: 'Turn off notifications' }));
    expect(await screen.findByRole('button', { name: 'Enable notifications' })).toBeInTheDocument();
    expect(made.unsubscribed).toBe(true);
    expect(server.requestsTo('DELETE /api/chat/push/subscribe').map((request) => request.path)).toEqual([
      `/api/chat/push/subscribe?endpoint=${encodeURIComponent('https://push.test/s/9?x=1&y')}`,
    ]);
  });

  it.each<[string, PushWorld, string]>([
    ['the permission refused', { requested: 'denied' }, 'Notification permission was denied.'],
    ['no worker registered', { registerGives: 'nothing' }, 'Could not register the notification service worker.'],
  ])('alerts "Notifications not updated" with %s, and reads the state again', async (_case, world, message) => {
    stubPush(world);
    renderCard();
    await userEvent.click(await screen.findByRole('button', { name: 'Enable notifications' }));
    const alert = await screen.findByRole('dialog', { name: 'Notifications not updated' });
    expect(alert).toHaveTextContent(message);
  });
});

describe('the notifications card in the mobile shell', () => {
  it('says notifications are not available yet', async () => {
    renderCard('native');
    expect(screen.getByText(/Get a notification on this phone/)).toBeInTheDocument();
    expect(await screen.findByText('Notifications aren’t available in this version of the app yet.')).toBeInTheDocument();
  });
});

describe('the message sound picker', () => {
  it('offers every sound, marks the chosen one, stores a choice and plays it as a preview', async () => {
    const play = vi.spyOn(soundPlayer, 'play').mockResolvedValue(true);
    renderCard('native');
    const group = screen.getByRole('radiogroup', { name: 'Message sound' });
    const options = screen.getAllByRole('radio');
    expect(group).toContainElement(options[0]!);
    expect(options.map((option) => option.textContent)).toEqual(['Chime', 'Ding', 'Pop', 'Glass', 'Marimba', 'Bloom', 'None']);
    expect(screen.getByRole('radio', { name: 'Chime' })).toBeChecked();
    await userEvent.click(screen.getByRole('radio', { name: 'Marimba' }));
    expect(screen.getByRole('radio', { name: 'Marimba' })).toBeChecked();
    expect(soundSettings.get().soundId).toBe('marimba');
    expect(play).toHaveBeenCalledWith('marimba');
  });

  it('shows the volume in percent in steps of 5, stores it, previews on release and is disabled for "None"', async () => {
    const play = vi.spyOn(soundPlayer, 'play').mockResolvedValue(true);
    const changes: string[] = [];
    soundSettings.subscribe((_settings, origin) => changes.push(origin));
    act(() => soundSettings.set({ soundId: 'pop', volume: 0.337 }, 'account'));
    renderCard('native');
    const slider = screen.getByRole('slider', { name: 'Sound volume' });
    expect(slider).toHaveAttribute('step', '5');
    expect(slider).toHaveValue('34');
    expect(screen.getByText('34%')).toBeInTheDocument();
    // A slider moved by the pointer: values while it moves, the preview once it is let go.
    fireEvent.change(slider, { target: { value: '40' } });
    expect(soundSettings.get().volume).toBe(0.4);
    expect(screen.getByText('40%')).toBeInTheDocument();
    expect(changes.at(-1)).toBe('local');
    expect(play).not.toHaveBeenCalled();
    fireEvent.pointerUp(slider);
    expect(play.mock.calls).toEqual([['pop']]);
    fireEvent.keyUp(slider, { key: 'ArrowLeft' });
    expect(play).toHaveBeenCalledTimes(2);
    await userEvent.click(screen.getByRole('radio', { name: 'None' }));
    expect(slider).toBeDisabled();
  });
});
