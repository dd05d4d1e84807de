import { readMessage } from '../../core/realtime';
import type { ChatMessage } from '../records';
import { backoffMs, createOutbox, outcomeOf, type KeptEntry, type Outbox } from './outbox';
import { fakeServer, memoryKept, networkError, serverError } from './testing';

let outboxes: Outbox[] = [];
let ids = 0;

function setUp(kept = memoryKept<KeptEntry>()) {
  const server = fakeServer();
  const delivered: ChatMessage[] = [];
  const outbox = createOutbox({
    transport: server.transport,
    kept,
    readMessage,
    newId: () => `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`,
    timeoutMs: 20_000,
    onDelivered: (message) => delivered.push(message),
  });
  outboxes.push(outbox);
  const states = () => outbox.snapshot().entries.map((entry) => `${entry.body}:${entry.state}`);
  return { server, kept, outbox, delivered, states };
}

/** Lets the outbox's awaited writes and answers run. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  for (const outbox of outboxes) outbox.dispose();
  outboxes = [];
  vi.useRealTimers();
});

describe('what a failed post means', () => {
  it.each([
    ['a network failure', networkError(), 'retry'],
    ['a server error', serverError(500), 'retry'],
    ['an unavailable server', serverError(503), 'retry'],
    ['a request timeout', serverError(408), 'retry'],
    ['an ended session', serverError(401), 'retry'],
    ['a non-API failure', new TypeError('boom'), 'retry'],
    ['a refusal', serverError(400, 'Write a message or attach a file.'), 'refused'],
    ['a lost membership', serverError(403, 'You are not a member.'), 'refused'],
    ['an archived group', serverError(409, 'This group is archived.'), 'refused'],
    ['too many posts', serverError(429, 'Slow down', 8), 'wait'],
  ])('%s: %s', (_name, error, kind) => {
    expect(outcomeOf(error).kind).toBe(kind);
  });

  it('waits as long as the server says, or 10 s when it says nothing', () => {
    expect(outcomeOf(serverError(429, 'x', 8))).toEqual({ kind: 'wait', seconds: 8 });
    expect(outcomeOf(serverError(429, 'x'))).toEqual({ kind: 'wait', seconds: 10 });
  });

  it('backs off doubling from 2 s up to a minute', () => {
    expect([1, 2, 3, 4, 5, 6, 7, 12].map(backoffMs)).toEqual([2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000]);
  });
});

describe('the outbox', () => {
  it('writes a message to the device before posting it, and forgets it once sent', async () => {
    const { server, kept, outbox, delivered, states } = setUp();
    let release!: () => void;
    const put = kept.put.bind(kept);
    kept.put = (id, value) => new Promise((resolve) => (release = () => void put(id, value).then(resolve)));

    outbox.send('general', 'Hello', []);
    await settle();
    expect(states()).toEqual(['Hello:sending']);
    expect(server.open()).toHaveLength(0);

    release();
    await settle();
    expect(kept.records.size).toBe(1);
    expect(server.openTexts()).toEqual(['general:Hello']);
    expect(server.open()[0]!.body.clientMessageId).toMatch(/^[0-9a-f-]{36}$/);

    server.open()[0]!.answer();
    await settle();
    expect(states()).toEqual(['Hello:sent']);
    expect(delivered.map((message) => message.body)).toEqual(['Hello']);
    expect(kept.records.size).toBe(0);
    expect(outbox.unsentCount()).toBe(0);
  });

  it('after an ambiguous failure posts again under the same id: the server holds one copy', async () => {
    const { server, outbox, delivered, states } = setUp();
    outbox.send('general', 'Once', []);
    await settle();
    server.open()[0]!.loseAnswer();
    await settle();
    expect(states()).toEqual(['Once:queued']);

    await vi.advanceTimersByTimeAsync(backoffMs(1));
    const [again] = server.open();
    again!.answer();
    await settle();
    expect(server.storedTexts()).toEqual(['general:Once']);
    expect(states()).toEqual(['Once:sent']);
    expect(delivered).toHaveLength(1);
  });

  it('counts a post without an answer in time as failed, and drops the late answer of that attempt', async () => {
    const { server, outbox, delivered, states } = setUp();
    outbox.send('general', 'Slow', []);
    await settle();
    const first = server.open()[0]!;
    await vi.advanceTimersByTimeAsync(20_000);
    expect(states()).toEqual(['Slow:queued']);

    await vi.advanceTimersByTimeAsync(backoffMs(1));
    const second = server.open().at(-1)!;
    first.answer();
    await settle();
    expect(states()).toEqual(['Slow:sending']);
    second.answer();
    await settle();
    expect(states()).toEqual(['Slow:sent']);
    expect(server.storedTexts()).toEqual(['general:Slow']);
    expect(delivered).toHaveLength(1);
  });

  it('keeps network failures queued with growing waits, and tries at once on a wake-up', async () => {
    const { server, outbox, states } = setUp();
    outbox.send('general', 'Offline', []);
    await settle();
    server.open()[0]!.fail(networkError());
    await settle();
    await vi.advanceTimersByTimeAsync(backoffMs(1) - 1);
    expect(server.open()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    server.open()[0]!.fail(serverError(502));
    await settle();
    await vi.advanceTimersByTimeAsync(backoffMs(2) - 1);
    expect(server.open()).toHaveLength(0);

    outbox.wake();
    await settle();
    expect(server.openTexts()).toEqual(['general:Offline']);
    expect(states()).toEqual(['Offline:sending']);
  });

  it('sends oldest first, one post at a time, and nothing overtakes a waiting message of its conversation', async () => {
    const { server, outbox, states } = setUp();
    outbox.send('a', 'a1', []);
    outbox.send('b', 'b1', []);
    outbox.send('a', 'a2', []);
    outbox.send('a', 'a3', []);
    await settle();
    expect(server.openTexts()).toEqual(['a:a1']);

    // a1's answer is lost: b1 may go meanwhile, a2 and a3 wait behind a1.
    server.open()[0]!.loseAnswer();
    await settle();
    expect(server.openTexts()).toEqual(['b:b1']);
    server.open()[0]!.answer();
    await settle();
    expect(server.openTexts()).toEqual([]);
    outbox.wake();
    await settle();
    expect(server.openTexts()).toEqual(['a:a1']);
    server.open()[0]!.answer();
    await settle();
    expect(server.openTexts()).toEqual(['a:a2']);
    server.open()[0]!.answer();
    await settle();
    server.open()[0]!.answer();
    await settle();
    expect(server.storedTexts()).toEqual(['a:a1', 'b:b1', 'a:a2', 'a:a3']);
    expect(states()).toEqual(['a1:sent', 'b1:sent', 'a2:sent', 'a3:sent']);
  });

  it('keeps the order of writing when an attempt’s late answer comes after the retry’s', async () => {
    const { server, outbox, states } = setUp();
    outbox.send('a', 'first', []);
    outbox.send('a', 'second', []);
    await settle();
    const late = server.open()[0]!;
    await vi.advanceTimersByTimeAsync(20_000 + backoffMs(1));
    const retried = server.open().at(-1)!;
    expect(retried.body.body).toBe('first');
    retried.answer();
    late.answer();
    await settle();
    server.open()[0]!.answer();
    await settle();
    expect(server.storedTexts()).toEqual(['a:first', 'a:second']);
    expect(states()).toEqual(['first:sent', 'second:sent']);
  });

  it('stops a refused message with the server’s reason; the next one goes on, and Retry sends it again', async () => {
    const { server, kept, outbox, states } = setUp();
    outbox.send('a', 'refused', []);
    outbox.send('a', 'next', []);
    await settle();
    server.open()[0]!.fail(serverError(403, 'You are no longer a member of this group.'));
    await settle();
    expect(outbox.snapshot().entries[0]).toMatchObject({ state: 'stopped', error: 'You are no longer a member of this group.' });
    expect([...kept.records.values()].map((entry) => entry.error)).toContain('You are no longer a member of this group.');
    expect(server.openTexts()).toEqual(['a:next']);
    server.open()[0]!.answer();
    await settle();

    // Refusals are not retried by themselves.
    outbox.wake();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(server.open()).toHaveLength(0);

    outbox.retry(outbox.snapshot().entries[0]!.clientMessageId);
    await settle();
    expect(states()).toEqual(['refused:sending', 'next:sent']);
    expect(server.openTexts()).toEqual(['a:refused']);
  });

  it('waits the Retry-After of a 429, wake-ups included, and says so once', async () => {
    const { server, outbox } = setUp();
    outbox.send('a', 'one', []);
    outbox.send('b', 'two', []);
    await settle();
    server.open()[0]!.fail(serverError(429, 'Too many messages.', 8));
    await settle();
    expect(outbox.snapshot().slowDown).toEqual({ seconds: 8 });

    outbox.wake();
    await vi.advanceTimersByTimeAsync(7_999);
    expect(server.open()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(server.openTexts()).toEqual(['a:one']);
    expect(outbox.snapshot().slowDown).toBeNull();
    server.open()[0]!.answer();
    await settle();
    expect(server.openTexts()).toEqual(['b:two']);
  });

  it('confirms a message from its event while its post is still out; the answer then changes nothing', async () => {
    const { server, outbox, delivered, states } = setUp();
    const entry = outbox.send('a', 'fast event', []);
    await settle();
    const message = { ...readMessage({ id: 'srv1', channelId: 'a', author: { id: 'me', fullName: 'Me' }, body: 'fast event', createdAt: new Date().toISOString() })! };
    outbox.confirm(entry.clientMessageId, message);
    expect(states()).toEqual(['fast event:sent']);
    server.open()[0]!.answer();
    await settle();
    expect(delivered.map((known) => known.id)).toEqual(['srv1']);

    outbox.forget(new Set(['srv1']));
    expect(outbox.snapshot().entries).toEqual([]);
  });

  it('takes up the kept queue after a crash, in order, refusals still stopped', async () => {
    const kept = memoryKept<KeptEntry>();
    const before = setUp(kept);
    before.outbox.send('a', 'first', []);
    before.outbox.send('b', 'second', []);
    before.outbox.send('a', 'third', []);
    await settle();
    before.server.open()[0]!.fail(networkError());
    await settle();
    before.server.open()[0]!.fail(serverError(400, 'Write a message or attach a file.'));
    await settle();
    before.outbox.dispose();

    const after = setUp(kept);
    await after.outbox.ready;
    await settle();
    expect(after.states()).toEqual(['first:sending', 'second:stopped', 'third:queued']);
    expect(after.outbox.snapshot().entries[1]!.error).toBe('Write a message or attach a file.');
    expect(after.server.openTexts()).toEqual(['a:first']);
    after.server.open()[0]!.answer();
    await settle();
    after.server.open()[0]!.answer();
    await settle();
    expect(after.server.storedTexts()).toEqual(['a:first', 'a:third']);
    expect([...kept.records.values()].map((entry) => entry.body)).toEqual(['second']);
  });

  it('forgets a deleted message on the device too', async () => {
    const { server, kept, outbox } = setUp();
    const entry = outbox.send('a', 'never mind', []);
    await settle();
    server.open()[0]!.fail(networkError());
    await settle();
    outbox.remove(entry.clientMessageId);
    await settle();
    expect(outbox.snapshot().entries).toEqual([]);
    expect(kept.records.size).toBe(0);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(server.open()).toHaveLength(0);
  });
});
