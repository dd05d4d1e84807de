import { useFakeTimersWithTestingLibrary } from '../../core/testing/fakeTimers';
import { soundSettings } from './soundSettings';
import { SAVE_DELAY_MS, startSoundSync } from './soundSync';

let stop: (() => void) | undefined;
beforeEach(() => useFakeTimersWithTestingLibrary());
afterEach(() => {
  stop?.();
  stop = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
  soundSettings.reload();
});

describe('the sound choice and the account', () => {
  it.each<[string, { chatSound?: string; chatSoundVolume?: number | null }, { soundId: string; volume: number }]>([
    ['a catalogue sound with its volume', { chatSound: 'marimba', chatSoundVolume: 0.3 }, { soundId: 'marimba', volume: 0.3 }],
    ['a catalogue sound without a volume', { chatSound: 'ding', chatSoundVolume: null }, { soundId: 'ding', volume: 0.6 }],
    ['"None"', { chatSound: 'none', chatSoundVolume: 0.8 }, { soundId: 'none', volume: 0.8 }],
  ])('takes %s from the account without sending it back', (_case, user, expected) => {
    const save = vi.fn(async () => undefined);
    soundSettings.set({ soundId: 'pop', volume: 1 }, 'local');
    stop = startSoundSync(user, save);
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    expect(soundSettings.get()).toEqual(expected);
    expect(save).not.toHaveBeenCalled();
  });

  it.each<[string, { chatSound?: string }]>([
    ['no sound', {}],
    ['a sound this client does not know', { chatSound: 'bell' }],
  ])('sends the local choice when the account has %s', (_case, user) => {
    const save = vi.fn(async () => undefined);
    localStorage.setItem('zelvo-chat-notification-sound', JSON.stringify({ soundId: 'glass', volume: 0.45 }));
    stop = startSoundSync(user, save);
    expect(save.mock.calls).toEqual([[{ sound: 'glass', volume: 0.45 }]]);
  });

  it('saves local changes 600 ms after the last one, with the settings of that moment, and ignores failures', async () => {
    const save = vi.fn(async () => {
      throw new Error('offline');
    });
    stop = startSoundSync({ chatSound: 'chime', chatSoundVolume: 0.6 }, save);
    soundSettings.set({ volume: 0.2 }, 'local');
    vi.advanceTimersByTime(SAVE_DELAY_MS - 100);
    soundSettings.set({ volume: 0.4 }, 'local');
    soundSettings.set({ soundId: 'bloom' }, 'account');
    vi.advanceTimersByTime(SAVE_DELAY_MS - 1);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save.mock.calls).toEqual([[{ sound: 'bloom', volume: 0.4 }]]);
    await vi.advanceTimersByTimeAsync(0);
    soundSettings.set({ volume: 0.5 }, 'local');
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(save).toHaveBeenCalledTimes(2);
  });

  it('stops saving when the user signs out', () => {
    const save = vi.fn(async () => undefined);
    stop = startSoundSync({ chatSound: 'chime', chatSoundVolume: 0.6 }, save);
    soundSettings.set({ volume: 0.2 }, 'local');
    stop();
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(save).not.toHaveBeenCalled();
  });
});
