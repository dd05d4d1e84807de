import { AWAY_AFTER_MS, watchIdle } from './idleWatch';

describe('going away and coming back', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('in a tab: away 5 minutes after the last input, back at the next', () => {
    const told: boolean[] = [];
    const watch = watchIdle((away) => told.push(away), { desktopIdle: null, now: Date.now });
    vi.advanceTimersByTime(AWAY_AFTER_MS - 20_000);
    document.dispatchEvent(new KeyboardEvent('keydown'));
    vi.advanceTimersByTime(AWAY_AFTER_MS - 1_000);
    expect(told).toEqual([]);
    vi.advanceTimersByTime(20_000);
    expect([told, watch.away()]).toEqual([[true], true]);
    document.dispatchEvent(new Event('pointerdown'));
    expect(told).toEqual([true, false]);
    watch.stop();
    vi.advanceTimersByTime(2 * AWAY_AFTER_MS);
    expect(told).toEqual([true, false]);
  });

  it.each([
    [0, []],
    [299, []],
    [300, [true]],
  ])('on the desktop: %i s idle tells %j', async (idleSeconds, told) => {
    const heard: boolean[] = [];
    const watch = watchIdle((away) => heard.push(away), {
      desktopIdle: async () => ({ activeApp: null, windowTitle: null, idleSeconds }),
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(heard).toEqual(told);
    watch.stop();
  });
});
