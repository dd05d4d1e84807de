import { atEnd, INITIAL_MOUNTED, MAX_MOUNTED, STEP, towardsEnd, towardsStart, windowRange, type MessageWindow } from './messageWindow';

describe('mounted window of messages', () => {
  it('starts at the newest messages, all of a short conversation', () => {
    expect(windowRange(atEnd, 12)).toEqual({ start: 0, end: 12 });
    expect(windowRange(atEnd, 5000)).toEqual({ start: 5000 - INITIAL_MOUNTED, end: 5000 });
  });

  it('walks from the end to the start of 5,000 messages and back, never mounting more than the limit', () => {
    let window: MessageWindow = atEnd;
    let steps = 0;
    while (windowRange(window, 5000).start > 0) {
      window = towardsStart(window, 5000);
      const { start, end } = windowRange(window, 5000);
      expect(end - start).toBeLessThanOrEqual(MAX_MOUNTED);
      steps += 1;
    }
    expect(steps).toBe(Math.ceil((5000 - INITIAL_MOUNTED) / STEP));
    expect(windowRange(window, 5000)).toEqual({ start: 0, end: MAX_MOUNTED });
    expect(towardsStart(window, 5000)).toBe(window);
    while (window.endOffset > 0) window = towardsEnd(window);
    expect(windowRange(window, 5000)).toEqual({ start: 5000 - MAX_MOUNTED, end: 5000 });
  });

  it('keeps its place from the end when older messages arrive in front', () => {
    const window = towardsStart(atEnd, 80);
    expect(windowRange(window, 80)).toEqual({ start: 0, end: 80 });
    expect(windowRange(window, 130)).toEqual({ start: 130 - 80, end: 130 });
  });
});
