import { createRealtimeStream, RECONNECT_DELAY_MS } from './stream';
import { deletedIdOf, messageOf, parseFrame } from './events';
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

  it('delivers every frame with a type to every listener in subscription order, whatever its data, though one listener throws', () => {
    const seen: string[] = [];
    const failure = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    stream.subscribe(() => {
      seen.push('first');
      throw new Error('listener bug');
    });
    stream.subscribe((event) => seen.push(`second:${event.type}`));
    const stopWatching = stream.watch((event) => seen.push(`watcher:${event.type}`));
    latest().open();
    const socket = latest();
    socket.receive('{not json');
    socket.receive(JSON.stringify(['message']));
    socket.receive(frame('', {}));
    socket.receive(frame('reconnected'));
    socket.receive(frame('message', { id: 'm-1' })); // a message the timeline cannot read still changes the counts
    socket.receive(frame('channel_updated', 'c-1'));
    stopWatching();
    socket.receive(frame('typing_started', { userId: 'u-2' }));
    expect(seen).toEqual([
      'first', 'second:message', 'watcher:message',
      'first', 'second:channel_updated', 'watcher:channel_updated',
      'first', 'second:typing_started',
    ]);
    expect(failure).toHaveBeenCalledTimes(3);
    expect(socket.closeCalls).toBe(0);
  });

  it('lets a watcher hear the stream without starting or keeping it', () => {
    const heard: string[] = [];
    const stopWatching = stream.watch((event) => heard.push(event.type));
    expect(sockets).toHaveLength(0);
    const stop = stream.subscribe(() => undefined);
    latest().open();
    latest().drop();
    vi.advanceTimersByTime(RECONNECT_DELAY_MS);
    latest().open();
    stop();
    expect(latest().closeCalls).toBe(1);
    expect(heard).toEqual(['reconnected']);
    stopWatching();
  });
});

describe('frames', () => {
  const attachment = { id: 'a1', mimeType: 'image/png', fileName: 'x.png', fileUrl: '/f', sizeBytes: 12 };
  const event = (type: string, data: unknown) => parseFrame(frame(type, data))!;

  it('reads a message record with every member the chat uses, filling the optional ones', () => {
    const message = makeStreamMessage({ body: null, attachments: [attachment], editedAt: '2026-12-15T11:00:00.000Z' });
    expect(messageOf(event('message_edited', message))).toEqual(message);
    const { body: _body, editedAt: _editedAt, attachments: _attachments, ...bare } = makeStreamMessage();
    expect(messageOf(event('message', { ...bare, author: { id: 'u-2', fullName: 'Grace Hopper' } }))).toEqual(
      makeStreamMessage({ body: null, attachments: [], editedAt: null }),
    );
  });

  it.each([
    ['no channel', { channelId: undefined }],
    ['no author id', { author: { fullName: 'Grace Hopper' } }],
    ['a full name that is not text', { author: { id: 'u-2', fullName: 7 } }],
    ['no time of sending', { createdAt: undefined }],
    ['a time that is not a time', { createdAt: 'yesterday-ish' }],
    ['a body that is not text', { body: { html: '<b>' } }],
    ['attachments that are not a list', { attachments: 'a1' }],
    ['an attachment without an address', { attachments: [{ ...attachment, fileUrl: undefined }] }],
    ['an edit time that is not a time', { editedAt: 5 }],
  ])('gives no message for a record with %s, though the event is still delivered', (_name, change) => {
    const delivered = event('message', { ...makeStreamMessage(), ...change });
    expect(delivered.type).toBe('message');
    expect(messageOf(delivered)).toBeNull();
  });

  it('reads the id of a deleted message, and nothing from other events', () => {
    expect(deletedIdOf(event('message_deleted', { id: 'm-9', channelId: 'c-1' }))).toBe('m-9');
    expect(deletedIdOf(event('message_deleted', {}))).toBeNull();
    expect(deletedIdOf(event('message', { id: 'm-9' }))).toBeNull();
    expect(messageOf(event('channel_updated', makeStreamMessage()))).toBeNull();
    expect(event('channel_updated', null)).toEqual({ type: 'channel_updated', data: null });
  });
});
