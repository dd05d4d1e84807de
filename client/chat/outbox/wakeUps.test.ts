import type { RealtimeEvent, RealtimeListener } from '../../core/realtime';
import type { Outbox } from './outbox';
import { keepOutboxGoing } from './wakeUps';

const ME = 'u-me';
const record = (authorId: string, clientMessageId?: string) => ({
  id: 'm-1',
  channelId: 'c-1',
  author: { id: authorId, fullName: 'Someone', avatarUrl: null },
  body: 'hi',
  attachments: [],
  createdAt: '2026-12-16T09:00:00.000Z',
  editedAt: null,
  ...(clientMessageId !== undefined ? { clientMessageId } : {}),
});

function setUp() {
  const outbox = { wake: vi.fn(), confirm: vi.fn() };
  let hear: RealtimeListener = () => undefined;
  let shown: () => void = () => undefined;
  const target = new EventTarget();
  const stop = keepOutboxGoing(outbox as unknown as Outbox, ME, {
    events: (listener) => {
      hear = listener;
      return () => (hear = () => undefined);
    },
    panelShown: (listener) => {
      shown = listener;
      return () => (shown = () => undefined);
    },
    target: target as unknown as Window,
  });
  const emit = (event: RealtimeEvent) => hear(event);
  return { outbox, emit, shown: () => shown(), online: () => target.dispatchEvent(new Event('online')), stop };
}

describe('what moves the outbox', () => {
  it.each([
    ['the stream reconnected', (wired: ReturnType<typeof setUp>) => wired.emit({ type: 'reconnected', data: null })],
    ['the system online again', (wired: ReturnType<typeof setUp>) => wired.online()],
    ['the panel shown', (wired: ReturnType<typeof setUp>) => wired.shown()],
  ])('wakes it when %s, until stopped', (_name, happen) => {
    const wired = setUp();
    happen(wired);
    expect(wired.outbox.wake).toHaveBeenCalledTimes(1);
    wired.stop();
    happen(wired);
    expect(wired.outbox.wake).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the user’s own message with its client id', record(ME, 'cid-1'), 1],
    ['someone else’s message with an equal id', record('u-other', 'cid-1'), 0],
    ['a message from a server without client ids', record(ME), 0],
    ['a record that cannot be read', { clientMessageId: 'cid-1' }, 0],
  ])('confirms from %s', (_name, data, confirmed) => {
    const wired = setUp();
    wired.emit({ type: 'message', data });
    expect(wired.outbox.confirm).toHaveBeenCalledTimes(confirmed);
    if (confirmed > 0) expect(wired.outbox.confirm).toHaveBeenCalledWith('cid-1', expect.objectContaining({ id: 'm-1' }));
  });
});
