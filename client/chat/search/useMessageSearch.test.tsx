import { act, renderHook } from '@testing-library/react';
import { pageNavigation } from '../../core/env/navigation';
import { tokenStore } from '../../core/session/tokenStore';
import { holdAnswers, type HeldAnswers } from '../../core/testing/heldAnswers';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { makeMessage } from '../testing';
import { SEARCH_DELAY_MS, useMessageSearch } from './useMessageSearch';

const hit = (id: string, body: string) => ({
  message: makeMessage({ id, body }),
  conversation: { id: 'c-1', type: 'GROUP', name: 'General', title: 'General', archived: false },
  snippet: { text: body, highlights: [], source: 'body' },
});

describe('searching as the user types', () => {
  let server: FakeServer;
  let answers: HeldAnswers;

  beforeEach(() => {
    // The held answers travel on setImmediate, which stays real.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    answers = holdAnswers(server, 'GET /api/chat/search');
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const queries = () => server.requestsTo('GET /api/chat/search').map((request) => new URL(request.path, 'http://x').searchParams.get('q'));
  const bodies = (search: ReturnType<typeof useMessageSearch>) => search.results.hits.map((found) => found.message.body);
  const typeSlowly = (search: () => ReturnType<typeof useMessageSearch>, text: string, pauseMs: number) => {
    for (let length = 1; length <= text.length; length += 1) {
      act(() => search().type(text.slice(0, length)));
      act(() => vi.advanceTimersByTime(pauseMs));
    }
  };

  it('asks once typing pauses for the delay, for the text typed last', () => {
    const { result } = renderHook(() => useMessageSearch());
    typeSlowly(() => result.current, 'budget', SEARCH_DELAY_MS - 1);
    expect(queries()).toEqual([]);
    expect(result.current.results.searching).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(queries()).toEqual(['budget']);
  });

  it('asks again for each pause, and nothing for blank text', () => {
    const { result } = renderHook(() => useMessageSearch());
    act(() => result.current.type('bud'));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    act(() => result.current.type('   '));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS * 4));
    act(() => result.current.type(' quokka "the plan" '));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    expect(queries()).toEqual(['bud', 'quokka "the plan"']);
  });

  describe('an older answer never replaces a newer one', () => {
    it.each<[string, readonly number[], string[]]>([
      ['the newer answers first, the older after', [1, 0], ['budget line']],
      ['the older answers first, the newer after', [0, 1], ['budget line']],
    ])('%s', async (_name, order, expected) => {
      const { result } = renderHook(() => useMessageSearch());
      act(() => result.current.type('bud'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      act(() => result.current.type('budget'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      const pages = [[hit('m-1', 'buddy')], [hit('m-2', 'budget line')]];
      for (const index of order) await act(() => answers.answer(index, pages[index]));
      expect(bodies(result.current)).toEqual(expected);
      expect(result.current.results.query).toBe('budget');
    });

    it('an answer for text typed over before it came is not shown', async () => {
      const { result } = renderHook(() => useMessageSearch());
      act(() => result.current.type('bud'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      act(() => result.current.type('budg'));
      await act(() => answers.answer(0, [hit('m-1', 'buddy')]));
      expect(bodies(result.current)).toEqual([]);
      expect(result.current.results.searching).toBe(true);
    });

    it('a cleared field drops the answer on its way', async () => {
      const { result } = renderHook(() => useMessageSearch());
      act(() => result.current.type('bud'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      act(() => result.current.type(''));
      await act(() => answers.answer(0, [hit('m-1', 'buddy')]));
      expect(result.current.results).toMatchObject({ query: '', hits: [], searching: false });
    });

    it('a next page asked for before a new query is dropped', async () => {
      const { result } = renderHook(() => useMessageSearch());
      act(() => result.current.type('bud'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      await act(() => answers.answerBody(0, { data: [hit('m-1', 'buddy')], nextCursor: 'm-1' }));
      act(() => result.current.loadMore());
      act(() => result.current.type('budget'));
      act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
      await act(() => answers.answer(2, [hit('m-2', 'budget line')]));
      await act(() => answers.answerBody(1, { data: [hit('m-0', 'buddies')], nextCursor: null }));
      expect(bodies(result.current)).toEqual(['budget line']);
    });
  });

  it('pages on with the cursor and the same query until the last page', async () => {
    const { result } = renderHook(() => useMessageSearch());
    act(() => result.current.type('plan'));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(() => answers.answerBody(0, { data: [hit('m-3', 'plan c'), hit('m-2', 'plan b')], nextCursor: 'm-2' }));
    expect(result.current.results.hasMore).toBe(true);
    act(() => result.current.loadMore());
    act(() => result.current.loadMore());
    await act(() => answers.answerBody(1, { data: [hit('m-2', 'plan b'), hit('m-1', 'plan a')], nextCursor: null }));
    expect(bodies(result.current)).toEqual(['plan c', 'plan b', 'plan a']);
    expect(result.current.results.hasMore).toBe(false);
    const second = new URL(server.requestsTo('GET /api/chat/search')[1]!.path, 'http://x').searchParams;
    expect([second.get('q'), second.get('cursor')]).toEqual(['plan', 'm-2']);
    expect(answers.waiting).toBe(0);
  });

  it('shows the server’s reason for a query it refuses', async () => {
    server.on('GET /api/chat/search', () => Response.json({ error: 'Type a word to search for.' }, { status: 400 }));
    const { result } = renderHook(() => useMessageSearch());
    act(() => result.current.type('?!'));
    act(() => vi.advanceTimersByTime(SEARCH_DELAY_MS));
    await act(async () => {
      for (let turn = 0; turn < 5; turn += 1) await new Promise((resolve) => setImmediate(resolve));
    });
    expect(result.current.results).toMatchObject({ error: 'Type a word to search for.', hits: [], searching: false });
  });
});
