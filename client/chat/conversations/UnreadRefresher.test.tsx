import { act, render } from '@testing-library/react';
import { getUnreadTotal, setUnreadTotal } from '../../core/app/unreadTotal';
import { FakeSocket, frame, stubWebSockets } from '../../core/realtime/testing';
import { logout } from '../../core/session/SessionProvider';
import { pageNavigation } from '../../core/env/navigation';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { makeChannel } from '../testing';
import { UNREAD_DEBOUNCE_MS } from './unreadCounter';
import { UnreadRefresher } from './UnreadRefresher';

describe('unread refresher', () => {
  let server: FakeServer;
  let sockets: FakeSocket[];
  const listRequests = () => server.requestsTo('GET /api/chat/channels').length;
  const settle = () => act(() => vi.advanceTimersByTimeAsync(UNREAD_DEBOUNCE_MS));

  beforeEach(() => {
    vi.useFakeTimers();
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    server.on('GET /api/chat/channels', () => Response.json({ data: [makeChannel({ id: 'c-1', unreadCount: 4 }), makeChannel({ id: 'c-2', unreadCount: 1 })] }));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    act(() => setUnreadTotal(0));
  });

  it('counts at start and after the events that change counts, once per burst, never for an edit; sign-out sets 0', async () => {
    const view = render(<UnreadRefresher />);
    await settle();
    expect(listRequests()).toBe(1);
    expect(getUnreadTotal()).toBe(5);
    act(() => sockets[0]!.open());

    act(() => sockets[0]!.receive(frame('message_edited', {})));
    await settle();
    expect(listRequests()).toBe(1);

    for (const type of ['message', 'message_deleted', 'channel_created', 'channel_updated', 'members_updated']) {
      act(() => sockets[0]!.receive(frame(type, { id: 'x' })));
    }
    await settle();
    expect(listRequests()).toBe(2);

    await act(() => logout());
    expect(getUnreadTotal()).toBe(0);
    view.unmount();
  });
});
