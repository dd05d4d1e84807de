import { act, waitFor } from '@testing-library/react';
import type { DesktopHost } from '../../core/env/environment';

// The notifier's work in the desktop host, from sign-in: the permission asked
// for once, the account's sound taken, a message raising a notification, and a
// clicked notification opening its conversation on the chat page.
const listeners = new Map<string, (payload: unknown) => void>();
const invoke = vi.fn<DesktopHost['invoke']>(async (command) => (command === 'notification.permission_state' ? 'granted' : null));
window.__ZELVO_HOST__ = {
  invoke,
  listen: async (event, handler) => {
    listeners.set(event, handler);
    return () => listeners.delete(event);
  },
  ready: Promise.resolve(),
};

const { renderClient, routerPath } = await import('../../core/testing/renderClient');
const { stubChatServer } = await import('../../core/testing/fakeServer');
const { tokenStore } = await import('../../core/session/tokenStore');
const { makeUser } = await import('../../core/session/testing');
const { frame, stubWebSockets } = await import('../../core/realtime/testing');
const { pageNavigation } = await import('../../core/env/navigation');
const { makeMessage } = await import('../testing');
const { Notifications } = await import('./Notifications');
const { soundSettings } = await import('./soundSettings');

afterAll(() => {
  delete window.__ZELVO_HOST__;
});

describe('notifications in the desktop host', () => {
  it('start at sign-in and open the conversation of a clicked notification', async () => {
    const server = stubChatServer();
    const sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ id: 'u-self', chatSound: 'glass', chatSoundVolume: 0.3 })));
    server.on('GET /api/chat/channels', Response.json({ data: [] }));
    const requested: unknown[] = [];
    window.addEventListener('zelvo:open-channel', (event) => requested.push((event as CustomEvent).detail));

    renderClient({ path: '/settings', signedInWork: <Notifications /> });
    await waitFor(() => expect(soundSettings.get()).toEqual({ soundId: 'glass', volume: 0.3 }));
    await waitFor(() => expect(invoke.mock.calls.map(([command]) => command)).toContain('notification.permission_state'));
    expect(server.requestsTo('PUT /auth/me/chat-sound')).toEqual([]);

    act(() => sockets[0]!.open());
    act(() => sockets[0]!.receive(frame('message', makeMessage({ channelId: 'c-7', body: 'Ping' }))));
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('notification.show', {
        title: 'Grace Hopper',
        body: 'Ping',
        extra: { channelId: 'c-7' },
        tag: 'c-7',
        category: 'im.received',
      }),
    );

    await waitFor(() => expect(listeners.has('notification:action')).toBe(true));
    act(() => listeners.get('notification:action')!({ extra: { channelId: 'c-7' } }));
    expect(requested).toEqual(['c-7']);
    expect(routerPath()).toBe('/');
  });

  it('keep quiet while the host says notifications are paused, and send an inline reply to its conversation', async () => {
    const server = stubChatServer();
    const sockets = stubWebSockets();
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ id: 'u-self' })));
    server.on('GET /api/chat/channels', Response.json({ data: [] }));
    server.on('POST /api/chat/channels/c-7/messages', Response.json(makeMessage({ id: 'm-reply', channelId: 'c-7', body: 'On my way' })));
    invoke.mockClear();

    renderClient({ path: '/settings', signedInWork: <Notifications /> });
    await waitFor(() => expect(listeners.has('notifications:quiet')).toBe(true));
    act(() => listeners.get('notifications:quiet')!({ pausedUntil: Date.now() + 30 * 60_000, inhibited: false }));
    act(() => sockets[0]!.open());
    act(() => sockets[0]!.receive(frame('message', makeMessage({ channelId: 'c-7', body: 'Quiet one' }))));
    act(() => listeners.get('notifications:quiet')!({ pausedUntil: null, inhibited: false }));
    act(() => sockets[0]!.receive(frame('message', makeMessage({ id: 'm-2', channelId: 'c-7', body: 'Loud one' }))));
    await waitFor(() => expect(invoke).toHaveBeenCalledWith('notification.show', expect.objectContaining({ body: 'Loud one' })));
    expect(invoke.mock.calls.filter(([command]) => command === 'notification.show')).toHaveLength(1);

    await waitFor(() => expect(listeners.has('notification:reply')).toBe(true));
    act(() => listeners.get('notification:reply')!({ extra: { channelId: 'c-7' }, text: 'On my way' }));
    await waitFor(() => expect(server.requestsTo('POST /api/chat/channels/c-7/messages')).toHaveLength(1));
  });
});
