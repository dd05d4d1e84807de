import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TOKEN_LIFETIME_SECONDS } from '../src/auth/tokens.js';
import { atDeadline, MAX_TIMER_MS } from '../src/realtime/expiry.js';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const DAY = 24 * 60 * 60 * 1000;

describe('the event stream’s expiry timer', () => {
  it.each([
    ['a full-length token (longer than one timer can wait)', TOKEN_LIFETIME_SECONDS * 1000],
    ['exactly one timer’s longest wait', MAX_TIMER_MS],
    ['one millisecond past it', MAX_TIMER_MS + 1],
    ['a few minutes', 5 * 60 * 1000],
  ])('fires for %s at the deadline, not before', (_label, lifetime) => {
    const expire = vi.fn();
    atDeadline(Date.now() + lifetime, () => Date.now(), expire);
    vi.advanceTimersByTime(lifetime - 1);
    expect(expire).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expire).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(40 * DAY);
    expect(expire).toHaveBeenCalledTimes(1);
  });

  it('fires at once for a deadline already past, and never after a cancel', () => {
    const late = vi.fn();
    atDeadline(Date.now() - 1, () => Date.now(), late);
    expect(late).toHaveBeenCalledTimes(1);

    const cancelled = vi.fn();
    const cancel = atDeadline(Date.now() + 30 * DAY, () => Date.now(), cancelled);
    vi.advanceTimersByTime(25 * DAY);
    cancel();
    vi.advanceTimersByTime(10 * DAY);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
