import { createRealtimeStream, RECONNECT_DELAY_MS } from './stream';
import { FakeSocket, frame, makeStreamMessage } from './testing';

describe('event stream', () => {
  let sockets: FakeSocket[];
  let token: string;
  let visibility: DocumentVisibilityState;
  let stream: ReturnType<typeof createRealtimeStream>;

  const latest = () => sockets[sockets.length - 1]!;
  const setVisibility = (state: DocumentVisibilityState) => {
    visibility = state;
    document.dispatchEvent(new Event('visibilitychange'));
  };

  beforeEach(() => {
    vi.useFakeTimers();
    sockets = [];
    token = 't1';
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    stream = createRealtimeStream({
      address: () => `ws://chat.test/ws/chat?token=${token}`,
      openSocket: (address) => {
        const socket = new FakeSocket(address);
        sockets.push(socket);
        return socket;
      },
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('stays silent on the first open and says reconnected once per drop', () => {
    const events: string[] = [];
    const stop = stream.subscribe((event) => events.push(event.type));
    latest().open();
    expect(events).toEqual([]);

    for (let drop = 1; drop <= 2; drop += 1) {
      latest().drop();
      vi.advanceTimersByTime(RECONNECT_DELAY_MS - 1);
      expect(sockets).toHaveLength(drop);
      vi.advanceTimersByTime(1);
      latest().open();
    }
    expect(sockets).toHaveLength(3);
    expect(events).toEqual(['reconnected', 'reconnected']);

    stop();
    stream.subscribe((event) => events.push(`again:${event.type}`));
    latest().open();
    expect(events).toEqual(['reconnected', 'reconnected']);
  });

  it('reads the token anew for every attempt', () => {
    stream.subscribe(() => undefined);
    token = 'renewed';
    latest().drop();
    vi.advanceTimersByTime(RECONNECT_DELAY_MS);
    expect(sockets.map((socket) => socket.address)).toEqual(['ws://chat.test/ws/chat?token=t1', 'ws://chat.test/ws/chat?token=renewed']);
  });

  it('closes after an error and retries after the delay', () => {
    stream.subscribe(() => undefined);
    latest().fail();
    expect(sockets[0]!.closeCalls).toBe(1);
    vi.advanceTimersByTime(RECONNECT_DELAY_MS);
    expect(sockets).toHaveLength(2);
  });

  describe('wake-ups', () => {
    it.each([
      ['the page becoming visible', () => setVisibility('visible')],
      ['the browser going online', () => window.dispatchEvent(new Event('online'))],
      ['the app resuming', () => window.dispatchEvent(new Event('zelvo:resume'))],
    ])('%s reconnects at once and cancels the pending retry', (_name, wake) => {
      stream.subscribe(() => undefined);
      latest().drop();
      wake();
      expect(sockets).toHaveLength(2);
      vi.advanceTimersByTime(RECONNECT_DELAY_MS * 2);
      expect(sockets).toHaveLength(2);
    });

    it.each([
      ['open', (socket: FakeSocket) => socket.open()],
      ['still connecting', () => undefined],
    ])('do nothing while the socket is %s', (_name, prepare) => {
      stream.subscribe(() => undefined);
      prepare(latest());
      window.dispatchEvent(new Event('online'));
      setVisibility('visible');
      expect(sockets).toHaveLength(1);
    });

    it('do nothing while the page is hidden, but the timed retry still runs', () => {
      stream.subscribe(() => undefined);
      setVisibility('hidden');
      latest().drop();
      window.dispatchEvent(new Event('online'));
      expect(sockets).toHaveLength(1);
      vi.advanceTimersByTime(RECONNECT_DELAY_MS);
      expect(sockets).toHaveLength(2);
    });
  });

  it('cancels the pending retry when the last listener leaves, and opens nothing more', () => {
    const first = stream.subscribe(() => undefined);
    const second = stream.subscribe(() => undefined);
    latest().drop();
    first();
    vi.advanceTimersByTime(RECONNECT_DELAY_MS);
    expect(sockets).toHaveLength(2);
    latest().drop();
    second();
    vi.advanceTimersByTime(RECONNECT_DELAY_MS * 3);
    window.dispatchEvent(new Event('online'));
    expect(sockets).toHaveLength(2);
  });

  it('closes the socket when the last listener leaves without scheduling a retry', () => {
    const stop = stream.subscribe(() => undefined);
    latest().open();
    stop();
    expect(sockets[0]!.closeCalls).toBe(1);
    vi.advanceTimersByTime(RECONNECT_DELAY_MS * 2);
    expect(sockets).toHaveLength(1);
  });

  it('ignores the close of a socket that a wake-up has replaced', () => {
    stream.subscribe(() => undefined);
    const first = latest();
    first.readyState = 3; // the browser noticed the drop, the close event is still queued
    window.dispatchEvent(new Event('online'));
    first.onclose?.(new CloseEvent('close'));
    vi.advanceTimersByTime(RECONNECT_DELAY_MS);
    expect(sockets).toHaveLength(2);
  });

  it('delivers frames in subscription order, dropping bad frames and surviving a failing listener', () => {
    const seen: string[] = [];
    stream.subscribe(() => {
      seen.push('first');
      throw new Error('listener bug');
    });
    stream.subscribe((event) => seen.push(`second:${event.type}`));
    latest().open();
    const socket = latest();
    socket.receive('{not json');
    socket.receive(frame('message', { id: 'm-1' })); // lacks the message members
    socket.receive(JSON.stringify(['message']));
    socket.receive(frame('reconnected'));
    socket.receive(frame('message', makeStreamMessage()));
    socket.receive(frame('typing_started', { userId: 'u-2' }));
    expect(seen).toEqual(['first', 'second:message', 'first', 'second:typing_started']);
    expect(socket.closeCalls).toBe(0);
  });
});

describe('frames', () => {
  it('hands a message event to listeners with its record', async () => {
    const { parseFrame } = await import('./events');
    const message = makeStreamMessage({ body: null, attachments: [{ id: 'a1', mimeType: 'image/png', fileName: 'x.png', fileUrl: '/f' }] });
    expect(parseFrame(frame('message_edited', message))).toEqual({ type: 'message_edited', data: message });
    expect(parseFrame(frame('message_deleted', { id: 'm-9', channelId: 'c-1' }))).toEqual({ type: 'message_deleted', data: { id: 'm-9' } });
    expect(parseFrame(frame('message_deleted', {}))).toBeNull();
    expect(parseFrame(frame('channel_updated'))).toEqual({ type: 'channel_updated', data: null });
  });
});
