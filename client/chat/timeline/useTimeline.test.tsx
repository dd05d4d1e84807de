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

  describe('opened at a message', () => {
    const cursors = () => server.requestsTo('GET /api/chat/channels/c-1/messages').map((request) => request.path.split('?')[1] ?? '');
    const opened = async (page: Record<string, unknown>) => {
      const view = open(null);
      act(() => view.result.current.openAt('c-1', 'm-5'));
      view.rerender({ selected: 'c-1' });
      await act(() => pages.answerBody(0, page));
      return view;
    };

    it('shows the page around the message, with no new message added after it until the newer pages reach the newest', async () => {
      const { result } = await opened({ data: [msg(4), msg(5), msg(6)], hasOlder: true, hasNewer: true });
      expect(cursors()).toEqual(['around=m-5']);
      expect(ids(result.current.messages)).toEqual(['m-4', 'm-5', 'm-6']);
      expect(result.current).toMatchObject({ focusId: 'm-5', hasNewer: true, hasOlder: true, change: { kind: 'around' } });
      // A new message belongs after the ones not loaded yet; an edit of one shown is shown.
      act(() => result.current.append(msg(40)));
      act(() => result.current.replace(msg(6, { body: 'fixed', editedAt: at(41) })));
      expect(ids(result.current.messages)).toEqual(['m-4', 'm-5', 'm-6']);
      expect(result.current.messages![2]!.body).toBe('fixed');

      act(() => result.current.loadNewer());
      act(() => result.current.loadNewer());
      await act(() => pages.answerBody(1, { data: [msg(7), msg(8)], hasNewer: true }));
      expect(ids(result.current.messages)).toEqual(['m-4', 'm-5', 'm-6', 'm-7', 'm-8']);
      expect(result.current.change.kind).toBe('newer');

      act(() => result.current.loadNewer());
      // Stored after the last page was read, arriving before its answer: kept once that page is the newest.
      act(() => result.current.append(msg(42)));
      await act(() => pages.answerBody(2, { data: [msg(9), msg(40)], hasNewer: false }));
      expect(cursors()).toEqual(['around=m-5', 'after=m-6', 'after=m-8']);
      expect(ids(result.current.messages)).toEqual(['m-4', 'm-5', 'm-6', 'm-7', 'm-8', 'm-9', 'm-40', 'm-42']);
      expect(result.current.hasNewer).toBe(false);
      act(() => result.current.append(msg(43)));
      expect(ids(result.current.messages)!.at(-1)).toBe('m-43');
    });

    it('pages older from the first message of the page', async () => {
      const { result } = await opened({ data: [msg(4), msg(5)], hasOlder: true, hasNewer: false });
      act(() => result.current.loadOlder());
      await answer(pages, 1, [msg(2), msg(3)]);
      expect(cursors()).toEqual(['around=m-5', 'before=m-4']);
      expect(ids(result.current.messages)).toEqual(['m-2', 'm-3', 'm-4', 'm-5']);
    });

    it('"Jump to latest" shows the newest page, and an older page asked for before it is not put above it', async () => {
      const { result } = await opened({ data: [msg(4), msg(5)], hasOlder: true, hasNewer: true });
      act(() => result.current.loadOlder());
      act(() => result.current.jumpToLatest());
      await answer(pages, 2, [msg(30), msg(31)]);
      await answer(pages, 1, [msg(2), msg(3)]);
      expect(ids(result.current.messages)).toEqual(['m-30', 'm-31']);
      expect(result.current).toMatchObject({ focusId: null, hasNewer: false, change: { kind: 'load' } });
      act(() => result.current.append(msg(32)));
      expect(ids(result.current.messages)!.at(-1)).toBe('m-32');
    });

    it('opens at another message of the conversation shown, and a newer page on its way is dropped', async () => {
      const { result } = await opened({ data: [msg(4), msg(5)], hasOlder: true, hasNewer: true });
      act(() => result.current.loadNewer());
      act(() => result.current.openAt('c-1', 'm-20'));
      await act(() => pages.answerBody(2, { data: [msg(19), msg(20)], hasOlder: true, hasNewer: true }));
      await act(() => pages.answerBody(1, { data: [msg(6)], hasNewer: true }));
      expect(ids(result.current.messages)).toEqual(['m-19', 'm-20']);
      expect(result.current.focusId).toBe('m-20');
    });

    it('shows the newest page when the server can’t open at the message', async () => {
      server.on('GET /api/chat/channels/c-1/messages?around=m-5', () => Response.json({ error: 'around must be the id of a message in this conversation.' }, { status: 400 }));
      const { result, rerender } = open(null);
      act(() => result.current.openAt('c-1', 'm-5'));
      rerender({ selected: 'c-1' });
      await answer(pages, 0, [msg(1)]);
      expect(ids(result.current.messages)).toEqual(['m-1']);
      expect(result.current.focusId).toBeNull();
    });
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
