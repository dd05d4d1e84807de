import { useFakeTimersWithTestingLibrary } from '../../core/testing/fakeTimers';
import { createSoundPlayer, RESUME_WAIT_MS } from './soundPlayer';
import { FakeAudioContext } from './testing';

beforeEach(() => useFakeTimersWithTestingLibrary());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function playerWith(...contexts: FakeAudioContext[]) {
  const made: FakeAudioContext[] = [];
  const player = createSoundPlayer(() => {
    const next = contexts.shift() ?? new FakeAudioContext();
    made.push(next);
    return next;
  });
  return { player, made };
}

describe('playing a sound', () => {
  it('schedules each note just after the current time at 0.35 × the volume', async () => {
    const { player, made } = playerWith();
    await expect(player.play('glass', 0.5)).resolves.toBe(true);
    const [context] = made;
    expect(context!.oscillators.map((o) => [o.type, o.startedAt])).toEqual([
      ['triangle', 2.01],
      ['triangle', 2.07],
    ]);
    expect(context!.gains[0]!.value).toBeCloseTo(0.175);
  });

  it.each<[string, string, number]>([
    ['an id not in the catalogue', 'bell', 1],
    ['the sound without notes', 'none', 1],
    ['a volume of 0', 'chime', 0],
    ['a negative volume', 'chime', -0.5],
    ['a volume that is no number', 'chime', Number.NaN],
  ])('plays nothing for %s', async (_case, id, volume) => {
    const { player, made } = playerWith();
    await expect(player.play(id, volume)).resolves.toBe(false);
    expect(made.flatMap((context) => context.oscillators)).toEqual([]);
  });

  it.each<[string, number, boolean]>([
    ['plays once a suspended context runs within the wait', RESUME_WAIT_MS - 100, true],
    ['drops the sound when the context runs again only after the wait', RESUME_WAIT_MS + 100, false],
  ])('%s', async (_case, resumeAfterMs, played) => {
    const context = new FakeAudioContext('suspended');
    context.onResume = () =>
      new Promise((resolve) =>
        setTimeout(() => {
          context.state = 'running';
          resolve();
        }, resumeAfterMs),
      );
    const { player } = playerWith(context);
    const result = player.play('pop', 1);
    await vi.advanceTimersByTimeAsync(RESUME_WAIT_MS + 200);
    await expect(result).resolves.toBe(played);
    expect(context.oscillators).toHaveLength(played ? 1 : 0);
  });

  it('drops the sound when resuming fails, and makes a new context after the old one was closed', async () => {
    const refusing = new FakeAudioContext('suspended');
    refusing.onResume = () => Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
    const { player, made } = playerWith(refusing);
    await expect(player.play('pop', 1)).resolves.toBe(false);
    refusing.state = 'closed';
    await expect(player.play('pop', 1)).resolves.toBe(true);
    expect(made).toHaveLength(2);
    expect(made[1]!.oscillators).toHaveLength(1);
  });

  it('wakes a suspended context without a sound', async () => {
    const context = new FakeAudioContext('suspended');
    const { player } = playerWith(context);
    player.wake();
    await vi.advanceTimersByTimeAsync(0);
    expect(context.state).toBe('running');
    expect(context.oscillators).toEqual([]);
  });
});
