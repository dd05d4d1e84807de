import { act, renderHook } from '@testing-library/react';
import { pageNavigation } from '../../core/env/navigation';
import { tokenStore } from '../../core/session/tokenStore';
import { holdAnswers, type HeldAnswers } from '../../core/testing/heldAnswers';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import type { ChatMessage } from '../records';
import { makeMessage } from '../testing';
import { applyChange, type LiveChange } from './liveChanges';
import { useTimeline } from './useTimeline';

// Message n of a conversation, stamped n seconds after ten.
const at = (n: number) => `2026-12-15T10:00:${String(n).padStart(2, '0')}.000Z`;
const msg = (n: number, overrides: Partial<ChatMessage> = {}) => makeMessage({ id: `m-${n}`, channelId: 'c-1', body: `message ${n}`, createdAt: at(n), ...overrides });
const ids = (list: readonly ChatMessage[] | null) => list?.map((message) => message.id) ?? null;

describe('live changes on a list of messages', () => {
  const edited = msg(2, { body: 'edited', editedAt: at(30) });
  it.each<[string, readonly ChatMessage[], LiveChange, string[], string | null]>([
    ['a new message goes to the end', [msg(1), msg(2)], { kind: 'append', message: msg(3) }, ['m-1', 'm-2', 'm-3'], null],
    ['a message already held is not added twice', [msg(1), msg(2)], { kind: 'append', message: msg(2) }, ['m-1', 'm-2'], null],
    ['a message older than the newest goes to its place by stamp', [msg(1), msg(3)], { kind: 'append', message: msg(2) }, ['m-1', 'm-2', 'm-3'], null],
    ['a message with the newest stamp goes after it', [msg(1), msg(2)], { kind: 'append', message: msg(2, { id: 'm-2b' }) }, ['m-1', 'm-2', 'm-2b'], null],
    ['an edit replaces the message in place', [msg(1), msg(2)], { kind: 'replace', message: edited }, ['m-1', 'm-2'], 'edited'],
    ['an edit older than the version held changes nothing', [msg(1), edited], { kind: 'replace', message: msg(2, { body: 'first edit', editedAt: at(20) }) }, ['m-1', 'm-2'], 'edited'],
    ['the unedited record does not undo an edit', [msg(1), edited], { kind: 'replace', message: msg(2) }, ['m-1', 'm-2'], 'edited'],
    ['an edit of a message not held adds nothing', [msg(1)], { kind: 'replace', message: edited }, ['m-1'], null],
    ['a deletion removes the message', [msg(1), msg(2), msg(3)], { kind: 'remove', ids: ['m-2', 'm-9'] }, ['m-1', 'm-3'], null],
  ])('%s', (_name, list, change, expected, secondBody) => {
    const next = applyChange(list, change);
    expect(ids(next)).toEqual(expected);
    if (secondBody !== null) expect(next[1]!.body).toBe(secondBody);
  });

  it('hands back the same list when nothing changed', () => {
    const list = [msg(1)];
    for (const change of [{ kind: 'append', message: msg(1) }, { kind: 'replace', message: msg(5) }, { kind: 'remove', ids: ['m-5'] }] as const) {
      expect(applyChange(list, change)).toBe(list);
    }
  });
});

describe('the timeline of the open conversation', () => {
  let server: FakeServer;
  let pages: HeldAnswers;
  let otherPages: HeldAnswers;

  beforeEach(() => {
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    pages = holdAnswers(server, 'GET /api/chat/channels/c-1/messages');
    otherPages = holdAnswers(server, 'GET /api/chat/channels/c-2/messages');
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const open = (id: string | null = 'c-1') => renderHook(({ selected }) => useTimeline(selected), { initialProps: { selected: id } });
  const answer = (held: HeldAnswers, index: number, page: readonly ChatMessage[]) => act(() => held.answer(index, page));

  describe('keeps what the stream brings while the first page loads', () => {
    it.each<[string, (timeline: ReturnType<typeof useTimeline>) => void, readonly ChatMessage[], string[], string]>([
      ['a new message the page was read without', (t) => t.append(msg(3)), [msg(1), msg(2)], ['m-1', 'm-2', 'm-3'], 'message 3'],
      ['a new message the page already has, once', (t) => t.append(msg(2)), [msg(1), msg(2)], ['m-1', 'm-2'], 'message 2'],
      ['an edit made after the page was read', (t) => t.replace(msg(2, { body: 'fixed', editedAt: at(40) })), [msg(1), msg(2)], ['m-1', 'm-2'], 'fixed'],
      ['a deletion made after the page was read', (t) => t.remove(['m-2']), [msg(1), msg(2)], ['m-1'], 'message 1'],
      ['a message of another conversation: nothing', (t) => t.append(msg(3, { channelId: 'c-2' })), [msg(1), msg(2)], ['m-1', 'm-2'], 'message 2'],
    ])('%s', async (_name, arrive, page, expected, lastBody) => {
      const { result } = open();
      expect(result.current.messages).toBeNull();
      act(() => arrive(result.current));
      expect(result.current.messages).toBeNull();
      await answer(pages, 0, page);
      expect(ids(result.current.messages)).toEqual(expected);
      expect(result.current.messages!.at(-1)!.body).toBe(lastBody);
      expect(result.current.change.kind).toBe('load');
    });
  });

  it('keeps a message that arrives while the newest page is fetched again after a reconnect, shown at once and after the page', async () => {
    const { result } = open();
    await answer(pages, 0, [msg(1)]);
    act(() => result.current.refetch());
    act(() => result.current.append(msg(2)));
    expect(ids(result.current.messages)).toEqual(['m-1', 'm-2']);
    // The page was read before message 2 was stored.
    await answer(pages, 1, [msg(1)]);
    expect(ids(result.current.messages)).toEqual(['m-1', 'm-2']);
    // Changes once the page has come are the timeline's own again.
    act(() => result.current.append(msg(3)));
    expect(ids(result.current.messages)).toEqual(['m-1', 'm-2', 'm-3']);
  });

  it('shows the newest of two refetches, whichever answers last, with what arrived meanwhile', async () => {
    const { result } = open();
    await answer(pages, 0, [msg(1)]);
    act(() => result.current.refetch());
    act(() => result.current.append(msg(2)));
    act(() => result.current.refetch());
    act(() => result.current.append(msg(3)));
    await answer(pages, 2, [msg(1), msg(2)]);
    expect(ids(result.current.messages)).toEqual(['m-1', 'm-2', 'm-3']);
    // The first refetch's page, read before message 2 and answering last, is older than what is shown.
    await answer(pages, 1, [msg(1)]);
    expect(ids(result.current.messages)).toEqual(['m-1', 'm-2', 'm-3']);
  });

  it('takes the earlier refetch with what arrived since it when the later one fails', async () => {
    const { result } = open();
    await answer(pages, 0, [msg(1)]);
    act(() => result.current.refetch());
    act(() => result.current.remove(['m-1']));
    act(() => result.current.refetch());
    act(() => result.current.append(msg(2)));
    await act(() => pages.fail(2));
    await answer(pages, 1, [msg(1)]);
    expect(ids(result.current.messages)).toEqual(['m-2']);
  });

  it('drops the page and the arrivals of a conversation no longer open', async () => {
    const { result, rerender } = open();
    act(() => result.current.append(msg(5)));
    rerender({ selected: 'c-2' });
    act(() => result.current.append(msg(6, { channelId: 'c-2' })));
    await answer(pages, 0, [msg(1)]);
    expect(result.current.messages).toBeNull();
    await answer(otherPages, 0, [msg(4, { channelId: 'c-2' })]);
    expect(ids(result.current.messages)).toEqual(['m-4', 'm-6']);
    // Back to the first conversation: its old arrivals went with the old selection.
    rerender({ selected: 'c-1' });
    await answer(pages, 1, [msg(1)]);
    expect(ids(result.current.messages)).toEqual(['m-1']);
  });
});
