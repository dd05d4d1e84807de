import { vi } from 'vitest';

/**
 * Fake timers that Testing Library also understands: its async helpers wait
 * with a timer of their own and advance fake timers only when they find the
 * `jest` global. Call in `beforeEach`; `vi.useRealTimers()` and
 * `vi.unstubAllGlobals()` in `afterEach` undo it.
 */
export function useFakeTimersWithTestingLibrary(): void {
  vi.useFakeTimers();
  vi.stubGlobal('jest', { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) });
}
