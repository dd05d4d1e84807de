import { act, render, screen } from '@testing-library/react';
import { pageNavigation } from '../env/navigation';
import { useRealtime } from '../realtime';
import { RECONNECT_DELAY_MS } from '../realtime/stream';
import { FakeSocket, stubWebSockets } from '../realtime/testing';
import { SessionProvider } from '../session/SessionProvider';
import { makeUser } from '../session/testing';
import { tokenStore } from '../session/tokenStore';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { RequireAuth } from './guards';

function LiveChat() {
  useRealtime(() => undefined);
  return <p>Live chat</p>;
}

describe('the chat taken away while it is open', () => {
  let server: FakeServer;
  let sockets: FakeSocket[];
  beforeEach(() => {
    server = stubChatServer();
    sockets = stubWebSockets();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('on the stream’s 4403 close, shows that Team Chat isn’t available and opens no stream again', async () => {
    server.on('GET /auth/me', Response.json(makeUser({ modules: ['TEAM_CHAT', 'SCRUM'] })));
    render(
      <SessionProvider>
        <RequireAuth>{() => <LiveChat />}</RequireAuth>
      </SessionProvider>,
    );
    await screen.findByText('Live chat');
    act(() => sockets[0]!.open());

    server.on('GET /auth/me', Response.json(makeUser({ modules: ['SCRUM'] })));
    vi.useFakeTimers();
    act(() => sockets[0]!.drop(4403, 'Your role doesn’t have the Chat module. Ask a company admin for access.'));
    // Well past the time a reconnect would have been made.
    await act(() => vi.advanceTimersByTimeAsync(RECONNECT_DELAY_MS * 2));
    expect(sockets).toHaveLength(1);
    // The session's fresh look at the user answers in its own time, not on the fake clock's.
    vi.useRealTimers();
    expect(await screen.findByRole('heading', { name: 'Team Chat isn’t available to you' })).toBeInTheDocument();
    expect(screen.queryByText('Live chat')).toBeNull();
    expect(server.requestsTo('GET /auth/me')).toHaveLength(2);
    expect(sockets).toHaveLength(1);
  });
});
