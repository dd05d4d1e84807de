import { act, screen, waitFor } from '@testing-library/react';
import { pageNavigation } from '../core/env/navigation';
import { FakeSocket, frame, stubWebSockets } from '../core/realtime/testing';
import { makeUser } from '../core/session/testing';
import { tokenStore } from '../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../core/testing/fakeServer';
import { renderClient, testPages } from '../core/testing/renderClient';
import { ChatPage } from './ChatPage';
import { makeChannel, makeMessage, SELF } from './testing';

// The app-wide unread counter loads the list too, 250 ms after a read is answered; here reads only
// go to the server, so every list request counted is the page's.
vi.mock('./conversations/unreadStore', async () => {
  const { channels } = await import('../core/transport/catalogue');
  return { markRead: (id: string) => channels.markRead(id).then(() => undefined, () => undefined) };
});

// A flood of live messages (one member posting 300 in a few seconds) costs a
// handful of list reloads and reads, not one of each per message.
describe('the chat page under a burst of live messages', () => {
  let server: FakeServer;
  let sockets: FakeSocket[];

  beforeEach(() => {
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser({ id: SELF })));
    server.on('GET /api/chat/channels', () => Response.json({ data: [makeChannel({ id: 'c-1' }), makeChannel({ id: 'c-2', name: 'Random' })] }));
    server.on('GET /api/chat/channels/c-1/messages', () => Response.json({ data: [] }));
    server.on('POST /api/chat/channels/c-1/read', () => Response.json({ data: { ok: true } }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it.each([
    ['in another conversation', 'c-2', 0],
    ['in the open conversation, in view', 'c-1', 2],
  ])('%s: the list reloads at once and once more after the burst, and the open one is read as often', async (_name, channelId, reads) => {
    renderClient({ pages: { ...testPages, chat: <ChatPage /> } });
    await screen.findByText('No messages yet — say hello!');
    act(() => sockets.at(-1)!.open());
    const lists = () => server.requestsTo('GET /api/chat/channels').length;
    const readRequests = () => server.requestsTo('POST /api/chat/channels/c-1/read').length;
    const before = { lists: lists(), reads: readRequests() };

    act(() => {
      for (let n = 1; n <= 300; n += 1) sockets.at(-1)!.receive(frame('message', makeMessage({ id: `m-${n}`, channelId, body: `flood ${n}` })));
    });
    // The first of the burst is served at once: a reload, or the read that goes before it.
    expect(lists() - before.lists + (readRequests() - before.reads)).toBe(1);
    await waitFor(() => expect(lists()).toBe(before.lists + 2));
    expect(readRequests()).toBe(before.reads + reads);
    if (channelId === 'c-1') expect(await screen.findByText('flood 300')).toBeInTheDocument();
    // The page's first render in a file also loads its modules, slow on a busy machine.
  }, 15_000);
});
