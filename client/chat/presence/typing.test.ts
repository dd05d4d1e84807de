import { createTypingSignal, TYPING_SIGNAL_MS } from './typingSignal';
import { firstName, typingText } from './typingText';
import { createTypingWatch, TYPING_SHOWN_MS } from './typingWatch';

describe('the typing line', () => {
  it.each([
    [[], null],
    [['Marcus'], 'Marcus is typing…'],
    [['Marcus', 'Priya'], 'Marcus and Priya are typing…'],
    [['Marcus', 'Priya', 'Hana'], 'Several people are typing…'],
  ])('for %j reads %j', (names, text) => {
    expect(typingText(names)).toBe(text);
  });

  it.each([
    ['Marcus Lee', 'Marcus'],
    ['  Priya   Nair ', 'Priya'],
    ['Hana', 'Hana'],
  ])('names %j by %j', (fullName, name) => {
    expect(firstName(fullName)).toBe(name);
  });
});

describe('who is typing', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function watch() {
    const changes = vi.fn();
    const typing = createTypingWatch(changes);
    const names = (channelId = 'c1') => typing.typists(channelId).map((typist) => typist.name);
    return { typing, changes, names };
  }

  it('shows a sender for 6 s after their last signal', () => {
    const { typing, names } = watch();
    typing.heard('c1', 'm', 'Marcus');
    vi.advanceTimersByTime(4_000);
    typing.heard('c1', 'm', 'Marcus');
    vi.advanceTimersByTime(TYPING_SHOWN_MS - 1);
    expect(names()).toEqual(['Marcus']);
    vi.advanceTimersByTime(1);
    expect(names()).toEqual([]);
  });

  it('lets a sender go at once when their message arrives, and keeps the others', () => {
    const { typing, names } = watch();
    typing.heard('c1', 'm', 'Marcus');
    typing.heard('c1', 'p', 'Priya');
    expect(names()).toEqual(['Marcus', 'Priya']);
    typing.messageArrived('c1', 'm');
    expect(names()).toEqual(['Priya']);
  });

  it('keeps each conversation apart, and the first typist first', () => {
    const { typing, names } = watch();
    typing.heard('c1', 'm', 'Marcus');
    typing.heard('c2', 'h', 'Hana');
    typing.heard('c1', 'p', 'Priya');
    typing.heard('c1', 'm', 'Marcus');
    typing.messageArrived('c2', 'm');
    expect([names('c1'), names('c2')]).toEqual([['Marcus', 'Priya'], ['Hana']]);
  });

  it('tells a change only when someone starts or stops', () => {
    const { typing, changes } = watch();
    typing.heard('c1', 'm', 'Marcus');
    typing.heard('c1', 'm', 'Marcus');
    typing.messageArrived('c1', 'p');
    expect(changes).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(TYPING_SHOWN_MS);
    expect(changes).toHaveBeenCalledTimes(2);
  });
});

describe('the typing signal', () => {
  it('goes at most every 3 s per conversation while the text changes, and at once after a message went', () => {
    let now = 0;
    const sent: string[] = [];
    const signal = createTypingSignal(async (channelId) => sent.push(`${now}:${channelId}`), () => now);
    for (now = 0; now <= 7_000; now += 500) signal.changed('c1');
    // The loop ended at 7500 ms, 1500 ms after the last signal in c1.
    signal.changed('c2');
    signal.changed('c1');
    signal.sent('c1');
    signal.changed('c1');
    expect(sent).toEqual(['0:c1', `${TYPING_SIGNAL_MS}:c1`, `${2 * TYPING_SIGNAL_MS}:c1`, '7500:c2', '7500:c1']);
  });

  it('lets a failed signal go', async () => {
    const signal = createTypingSignal(() => Promise.reject(new Error('offline')), () => 0);
    expect(() => signal.changed('c1')).not.toThrow();
    await Promise.resolve();
  });
});
