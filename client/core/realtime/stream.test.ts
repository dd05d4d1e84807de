import { ACCESS_LOST, createRealtimeStream, RECONNECT_DELAY_MS, RESUME_EVENT, SILENCE_LIMIT_MS } from './stream';
import { deletedIdOf, messageOf, parseFrame } from './events';
import { FakeSocket, frame, makeStreamMessage } from './testing';

describe('event stream', () => {
  let sockets: FakeSocket[];
  let token: string;
  let visibility: DocumentVisibilityState;
  let stream: ReturnType<typeof createRealtimeStream>;
  // Every test's listeners leave with it, so no stream of an earlier test answers the window's events.
  let unsubscribes: (() => void)[];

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
    const created = createRealtimeStream({
      address: () => `ws://chat.test/ws/chat?token=${token}`,
      openSocket: (address) => {
        const socket = new FakeSocket(address);
        sockets.push(socket);
        return socket;
      },
    });
    unsubscribes = [];
    stream = {
      ...created,
      subscribe: (listener) => {
        const unsubscribe = created.subscribe(listener);
        unsubscribes.push(unsubscribe);
        return unsubscribe;
      },
    };
  });
  afterEach(() => {
    for (const unsubscribe of unsubscribes) unsubscribe();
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

  describe('a close for lost access (4403)', () => {
    const reason = 'Your role doesn’t have the Chat module. Ask a company admin for access.';
    it.each([
      ['the retry delay passing', () => vi.advanceTimersByTime(RECONNECT_DELAY_MS * 3)],
      ['the page becoming visible', () => setVisibility('visible')],
      ['the browser going online', () => window.dispatchEvent(new Event('online'))],
      ['the system waking from sleep', () => window.dispatchEvent(new Event(RESUME_EVENT))],
    ])('tells the listeners once and reconnects no more, not even on %s', (_name, wake) => {
      const events: unknown[] = [];
      stream.subscribe((event) => events.push(event));
      latest().open();
      latest().drop(4403, reason);
      wake();
      expect(sockets).toHaveLength(1);
      expect(events).toEqual([{ type: ACCESS_LOST, data: { reason } }]);
    });

    it('starts afresh when listeners come again after all had left', () => {
      const stop = stream.subscribe(() => undefined);
      latest().drop(4403, reason);
      stop();
      stream.subscribe(() => undefined);
      expect(sockets).toHaveLength(2);
      latest().drop(4401, 'Token expired');
      vi.advanceTimersByTime(RECONNECT_DELAY_MS);
      expect(sockets).toHaveLength(3);
    });
  });

  describe('wake-ups', () => {
    const online = () => window.dispatchEvent(new Event('online'));
    const resume = () => window.dispatchEvent(new Event(RESUME_EVENT));

    it.each([
      ['the page becoming visible', () => setVisibility('visible')],
      ['the browser going online', online],
      ['the system waking from sleep', resume],
    ])('%s reconnects at once after a drop and cancels the pending retry', (_name, wake) => {
      stream.subscribe(() => undefined);
      latest().drop();
      wake();
      expect(sockets).toHaveLength(2);
      vi.advanceTimersByTime(RECONNECT_DELAY_MS * 2);
      expect(sockets).toHaveLength(2);
    });

    // After a sleep or a change of network the socket may be dead without knowing it.
    it.each([
      ['the browser going online', online],
      ['the system waking from sleep', resume],
    ])('%s replaces even a socket that looks open, in a hidden page too, and listeners hear reconnected', (_name, wake) => {
      const events: string[] = [];
      stream.subscribe((event) => events.push(event.type));
      const first = latest();
      first.open();
      setVisibility('hidden');
      wake();
      expect(first.closeCalls).toBe(1);
      expect(sockets).toHaveLength(2);
      latest().open();
      expect(events).toEqual(['reconnected']);
      vi.advanceTimersByTime(RECONNECT_DELAY_MS * 2);
      expect(sockets).toHaveLength(2);
    });

    it.each([
      ['open', (socket: FakeSocket) => socket.open()],
      ['still connecting', () => undefined],
    ])('the page becoming visible leaves a socket that is %s alone', (_name, prepare) => {
      stream.subscribe(() => undefined);
      prepare(latest());
      setVisibility('visible');
      expect(sockets).toHaveLength(1);
      expect(latest().closeCalls).toBe(0);
    });

    it('a page turning hidden connects nothing, but the timed retry still runs', () => {
      stream.subscribe(() => undefined);
      latest().drop();
      setVisibility('hidden');
      expect(sockets).toHaveLength(1);
      vi.advanceTimersByTime(RECONNECT_DELAY_MS);
      expect(sockets).toHaveLength(2);
    });
  });

  describe('silence', () => {
    const heartbeat = frame('heartbeat', { intervalMs: 25_000 });

    it('from a server that has sent a heartbeat: a minute without any frame replaces the socket at once', () => {
      const events: string[] = [];
      stream.subscribe((event) => events.push(event.type));
      const first = latest();
      first.open();
      first.receive(heartbeat);
      vi.advanceTimersByTime(SILENCE_LIMIT_MS - 1);
      first.receive(frame('typing_started', { userId: 'u-2' })); // any frame shows the stream lives
      vi.advanceTimersByTime(SILENCE_LIMIT_MS - 1);
      expect(sockets).toHaveLength(1);
      vi.advanceTimersByTime(1);
      expect(first.closeCalls).toBe(1);
      expect(sockets).toHaveLength(2);

      // A server that takes the connection but never answers it is given up on likewise.
      vi.advanceTimersByTime(SILENCE_LIMIT_MS);
      expect(sockets).toHaveLength(3);
      latest().open();
      first.receive(frame('message', makeStreamMessage())); // a late frame of a replaced socket is not heard
      expect(events).toEqual(['typing_started', 'reconnected']);
    });

    it('waits out the retry delay after a drop rather than also counting the old silence', () => {
      stream.subscribe(() => undefined);
      latest().open();
      latest().receive(heartbeat);
      vi.advanceTimersByTime(SILENCE_LIMIT_MS - RECONNECT_DELAY_MS);
      latest().drop();
      vi.advanceTimersByTime(RECONNECT_DELAY_MS);
      expect(sockets).toHaveLength(2);
      latest().open();
      vi.advanceTimersByTime(SILENCE_LIMIT_MS - 1);
      expect(sockets).toHaveLength(2);
    });

    it('from a server that sends no heartbeats is never taken for a dead stream', () => {
      stream.subscribe(() => undefined);
      latest().open();
      latest().receive(frame('message', makeStreamMessage()));
      vi.advanceTimersByTime(SILENCE_LIMIT_MS * 10);
      expect(sockets).toHaveLength(1);
      expect(latest().closeCalls).toBe(0);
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
