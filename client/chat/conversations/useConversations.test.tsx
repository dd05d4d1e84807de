import { act, renderHook } from '@testing-library/react';
import { setPanelVisible } from '../../core/desktop/panelVisible';
import { pageNavigation } from '../../core/env/navigation';
import { tokenStore } from '../../core/session/tokenStore';
import { holdAnswers } from '../../core/testing/heldAnswers';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import type { Channel } from '../records';
import { makeChannel } from '../testing';
import { LIST_RELOAD_INTERVAL_MS } from './throttle';
import { useConversations } from './useConversations';

// The app-wide unread counter loads the list too, 250 ms after a read is answered (even one
// answered after its test has ended): here reads only go to the server.
vi.mock('./unreadStore', async () => {
  const { channels } = await import('../../core/transport/catalogue');
  return { markRead: (id: string) => channels.markRead(id).then(() => undefined, () => undefined) };
});

const channel = (id: string, unreadCount = 0) => makeChannel({ id, name: id, unreadCount });
const idsOf = (list: readonly Channel[] | null) => list?.map((entry) => entry.id) ?? null;

describe('the conversation list and its selection', () => {
  let server: FakeServer;
  let focused: boolean;
  let visibility: DocumentVisibilityState;

  beforeEach(() => {
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    focused = true;
    visibility = 'visible';
    vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    tokenStore.set('tok');
    for (const id of ['c-1', 'c-2', 'c-9']) server.on(`POST /api/chat/channels/${id}/read`, Response.json({ data: { ok: true } }));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
    setPanelVisible(true);
  });

  const reads = () => server.requests.filter((request) => request.method === 'POST' && request.path.endsWith('/read')).map((request) => request.path.split('/')[4]);
  const open = (requested: string | null = null) => renderHook(() => useConversations(requested));

  describe('marks a conversation read only while the page is in view', () => {
    it.each<[string, () => void, () => void]>([
      ['the desktop panel hidden, then shown', () => setPanelVisible(false), () => setPanelVisible(true)],
      [
        'a tab without the focus, then focused',
        () => (focused = false),
        () => {
          focused = true;
          window.dispatchEvent(new FocusEvent('focus'));
        },
      ],
      [
        'a tab in the background, then shown',
        () => (visibility = 'hidden'),
        () => {
          visibility = 'visible';
          document.dispatchEvent(new Event('visibilitychange'));
        },
      ],
    ])('%s', async (_name, hide, show) => {
      act(hide);
      const lists = holdAnswers(server, 'GET /api/chat/channels');
      const { result } = open();
      await act(() => lists.answer(0, [channel('c-1', 3), channel('c-2', 1)]));
      expect(result.current.selectedId).toBe('c-1');
      act(() => result.current.select('c-2'));
      expect(reads()).toEqual([]);
      expect(result.current.list!.map((entry) => entry.unreadCount)).toEqual([3, 1]);

      act(show);
      expect(reads()).toEqual(['c-2']);
      expect(result.current.list!.map((entry) => entry.unreadCount)).toEqual([3, 0]);
      // In view, a selection is read at once.
      act(() => result.current.select('c-1'));
      expect(reads()).toEqual(['c-2', 'c-1']);
    });

    it('and reads the open conversation before the reload a live message in it makes, only in view', async () => {
      vi.useFakeTimers();
      server.on('GET /api/chat/channels', () => Response.json({ data: [channel('c-1', 1)] }));
      const lists = () => server.requestsTo('GET /api/chat/channels').length;
      const { result } = open();
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(result.current.selectedId).toBe('c-1');
      expect(reads()).toEqual(['c-1']);

      act(() => result.current.refresh({ readFirst: true }));
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(reads()).toEqual(['c-1', 'c-1']);
      expect(lists()).toBe(2);

      act(() => setPanelVisible(false));
      await act(() => vi.advanceTimersByTimeAsync(LIST_RELOAD_INTERVAL_MS));
      act(() => result.current.refresh({ readFirst: true }));
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(reads()).toEqual(['c-1', 'c-1']);
      expect(lists()).toBe(3);
    });
  });

  describe('keeps a conversation asked for when a newer reload overtakes the one that asked', () => {
    it.each<[string, string | null, (conversations: ReturnType<typeof useConversations>) => void]>([
      ['a request to open one (a notification, a conversation just created)', null, (c) => c.reload('c-2')],
      ['the address’s conversation at start', 'c-2', () => undefined],
    ])('%s', async (_name, requested, ask) => {
      const lists = holdAnswers(server, 'GET /api/chat/channels');
      const { result } = open(requested);
      if (requested === null) {
        await act(() => lists.answer(0, [channel('c-1'), channel('c-2')]));
        expect(result.current.selectedId).toBe('c-1');
      }
      act(() => ask(result.current));
      // A live change reloads again before the asking reload has its answer.
      act(() => result.current.reload());
      const [asking, newer] = requested === null ? [1, 2] : [0, 1];
      await act(() => lists.answer(newer, [channel('c-1'), channel('c-2')]));
      expect(result.current.selectedId).toBe('c-2');
      expect(result.current.drawerOpen).toBe(false);
      await act(() => lists.answer(asking, [channel('c-1')]));
      expect(idsOf(result.current.list)).toEqual(['c-1', 'c-2']);
      // Taken once: the next reload keeps the user's own choice.
      act(() => result.current.select('c-1'));
      act(() => result.current.reload());
      await act(() => lists.answer(newer + 1, [channel('c-1'), channel('c-2')]));
      expect(result.current.selectedId).toBe('c-1');
    });
  });

  it('a user’s own choice made while a reload is on its way replaces the one asked for', async () => {
    const lists = holdAnswers(server, 'GET /api/chat/channels');
    const { result } = open('c-2');
    act(() => result.current.select('c-1'));
    await act(() => lists.answer(0, [channel('c-1'), channel('c-2')]));
    expect(result.current.selectedId).toBe('c-1');
  });

  describe('switches to the view that holds a conversation asked for from the other one', () => {
    it.each<[string, boolean, readonly Channel[], readonly Channel[], boolean]>([
      ['created while the archived groups are shown', true, [channel('c-5')], [channel('c-9'), channel('c-1')], false],
      ['restored while the archived groups are shown', true, [], [channel('c-1'), channel('c-9')], false],
      ['opened from a notification while archived groups are shown', true, [channel('c-5')], [channel('c-9')], false],
      ['archived, then asked for in the active view', false, [channel('c-1')], [channel('c-9')], true],
    ])('%s', async (_name, startArchived, shownView, otherView, endArchived) => {
      const active = holdAnswers(server, 'GET /api/chat/channels');
      const archived = holdAnswers(server, 'GET /api/chat/channels?archived=true');
      const { result } = open();
      await act(() => active.answer(0, [channel('c-1'), channel('c-9')]));
      if (startArchived) {
        act(() => result.current.toggleArchived());
        await act(() => archived.answer(0, [channel('c-5')]));
      }
      const [shown, other] = startArchived ? [archived, active] : [active, archived];
      const [shownIndex, otherIndex] = startArchived ? [1, 1] : [1, 0];

      act(() => result.current.reload('c-9'));
      await act(() => shown.answer(shownIndex, shownView));
      await act(() => other.answer(otherIndex, otherView));
      expect(result.current.archived).toBe(endArchived);
      expect(result.current.selectedId).toBe('c-9');
      expect(idsOf(result.current.list)).toEqual(idsOf(otherView));
    });

    it('stays in its view and selection when neither view holds it', async () => {
      const active = holdAnswers(server, 'GET /api/chat/channels');
      const archived = holdAnswers(server, 'GET /api/chat/channels?archived=true');
      const { result } = open();
      await act(() => active.answer(0, [channel('c-1'), channel('c-2')]));
      act(() => result.current.select('c-2'));
      act(() => result.current.reload('c-404'));
      await act(() => active.answer(1, [channel('c-1'), channel('c-2')]));
      await act(() => archived.answer(0, []));
      expect(result.current.archived).toBe(false);
      expect(result.current.selectedId).toBe('c-2');
    });
  });

  it('reloads once at the first of a burst of live changes and then at most once per interval: 300 messages in 3.6 s make a handful of list requests', async () => {
    vi.useFakeTimers();
    server.on('GET /api/chat/channels', () => Response.json({ data: [channel('c-1')] }));
    const { result } = open();
    await act(() => vi.advanceTimersByTimeAsync(0));
    const listRequests = () => server.requestsTo('GET /api/chat/channels').length;
    const atStart = listRequests();

    act(() => result.current.refresh());
    expect(listRequests()).toBe(atStart + 1);
    for (let message = 1; message < 300; message += 1) {
      act(() => vi.advanceTimersByTime(12));
      act(() => result.current.refresh());
    }
    const afterLast = listRequests();
    await act(() => vi.advanceTimersByTimeAsync(LIST_RELOAD_INTERVAL_MS));
    // The burst's last change is in a reload that started after it.
    expect(listRequests()).toBe(afterLast + 1);
    const burst = listRequests() - atStart;
    expect(burst).toBeGreaterThanOrEqual(Math.floor(3600 / LIST_RELOAD_INTERVAL_MS));
    expect(burst).toBeLessThanOrEqual(Math.ceil(3600 / LIST_RELOAD_INTERVAL_MS) + 2);
    await act(() => vi.advanceTimersByTimeAsync(LIST_RELOAD_INTERVAL_MS * 4));
    expect(listRequests()).toBe(atStart + burst);
  });
});
