import { makeChannel } from '../testing';
import type { Channel } from '../records';
import { createUnreadCounter, UNREAD_DEBOUNCE_MS } from './unreadCounter';

describe('unread counter', () => {
  let answers: ((list: readonly Channel[]) => void)[];
  let failures: ((error: Error) => void)[];
  let published: number[];
  const loadActive = vi.fn(
    () =>
      new Promise<readonly Channel[]>((resolve, reject) => {
        answers.push(resolve);
        failures.push(reject);
      }),
  );
  const makeCounter = () => createUnreadCounter({ loadActive, publish: (total) => published.push(total) });
  const list = (...counts: number[]) => counts.map((unreadCount, index) => makeChannel({ id: `c-${index}`, unreadCount }));

  beforeEach(() => {
    vi.useFakeTimers();
    answers = [];
    failures = [];
    published = [];
    loadActive.mockClear();
  });
  afterEach(() => vi.useRealTimers());

  it('makes one request for five refreshes within 250 ms, 250 ms after the last', async () => {
    const counter = makeCounter();
    for (let event = 0; event < 5; event += 1) {
      counter.refresh();
      vi.advanceTimersByTime(50);
    }
    expect(loadActive).not.toHaveBeenCalled();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS - 50 - 1);
    expect(loadActive).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(loadActive).toHaveBeenCalledTimes(1);
    answers[0]!(list(2, 0, 3));
    await vi.runAllTimersAsync();
    expect(counter.total()).toBe(5);
    expect(published).toEqual([5]);
    expect(counter.channel('c-2')?.unreadCount).toBe(3);
  });

  it('tells load listeners after every load, also when one conversation was read as another got a message', async () => {
    const counter = makeCounter();
    const loads: [number | undefined, number][] = [];
    counter.onLoaded((startedAt) => loads.push([counter.channel('c-0')?.unreadCount, startedAt]));
    const started: number[] = [];
    for (const counts of [[2, 0], [0, 2]]) {
      counter.refresh();
      vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
      started.push(Date.now());
      vi.advanceTimersByTime(100); // the answer takes its time
      answers.at(-1)!(list(...counts));
      await vi.runAllTimersAsync();
    }
    counter.reset();
    expect(loads).toEqual([[2, started[0]], [0, started[1]], [undefined, Date.now()]]);
  });

  it('drops an older answer that arrives after a newer refresh started', async () => {
    const counter = makeCounter();
    const heard: number[] = [];
    counter.subscribe((total) => heard.push(total));
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    answers[1]!(list(1));
    await Promise.resolve();
    answers[0]!(list(7, 7));
    await vi.runAllTimersAsync();
    expect(counter.total()).toBe(1);
    expect(heard).toEqual([1]);
    expect(counter.channel('c-1')).toBeUndefined();
  });

  it('keeps the total and the map when a refresh fails', async () => {
    const counter = makeCounter();
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    answers[0]!(list(4));
    await vi.runAllTimersAsync();
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    failures[1]!(new Error('Failed to fetch'));
    await vi.runAllTimersAsync();
    expect(counter.total()).toBe(4);
    expect(counter.channel('c-0')).toBeDefined();
    expect(published).toEqual([4]);
  });

  it('resets to 0, tells the host, and ignores an answer already on its way', async () => {
    const counter = makeCounter();
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    answers[0]!(list(3));
    await vi.runAllTimersAsync();
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    counter.reset();
    answers[1]!(list(9));
    await vi.runAllTimersAsync();
    expect(counter.total()).toBe(0);
    expect(published).toEqual([3, 0]);
    expect(counter.channel('c-0')).toBeUndefined();
  });

  it('sends a total of 0 to the host too', async () => {
    const counter = makeCounter();
    counter.refresh();
    vi.advanceTimersByTime(UNREAD_DEBOUNCE_MS);
    answers[0]!(list(0, 0));
    await vi.runAllTimersAsync();
    expect(published).toEqual([0]);
  });
});
