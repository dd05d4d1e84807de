import { render } from '@testing-library/react';
import { FakeSocket, frame, stubWebSockets } from './testing';
import { useRealtime } from './index';
import type { RealtimeEvent } from './events';

function Listener({ onEvent }: { onEvent: (event: RealtimeEvent) => void }) {
  useRealtime(onEvent);
  return null;
}

describe('useRealtime', () => {
  let sockets: FakeSocket[];
  beforeEach(() => {
    sockets = stubWebSockets();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  it('subscribes once, calls the newest handler, and lets go on unmount', () => {
    localStorage.setItem('zelvo_token', 'a b');
    const first = vi.fn();
    const second = vi.fn();
    const view = render(<Listener onEvent={first} />);
    expect(sockets.map((socket) => socket.address)).toEqual([`${__ZELVO_SETTINGS__.wsOrigin}/ws/chat?token=a%20b`]);
    view.rerender(<Listener onEvent={second} />);
    sockets[0]!.open();
    sockets[0]!.receive(frame('channel_created'));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith({ type: 'channel_created', data: null });
    expect(sockets).toHaveLength(1);
    view.unmount();
    expect(sockets[0]!.closeCalls).toBe(1);
  });
});
