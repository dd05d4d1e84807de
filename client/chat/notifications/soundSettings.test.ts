import { parseSoundSettings, SOUND_SETTINGS_KEY, soundSettings, type SettingsOrigin, type SoundSettings } from './soundSettings';

describe('reading stored sound settings', () => {
  it.each<[string, string | null, SoundSettings]>([
    ['nothing stored', null, { soundId: 'chime', volume: 0.6 }],
    ['unparsable text', '{soundId: pop', { soundId: 'chime', volume: 0.6 }],
    ['JSON that is not an object', '"pop"', { soundId: 'chime', volume: 0.6 }],
    ['JSON null', 'null', { soundId: 'chime', volume: 0.6 }],
    ['a valid choice', '{"soundId":"glass","volume":0.25}', { soundId: 'glass', volume: 0.25 }],
    ['"none" is a choice', '{"soundId":"none","volume":0.4}', { soundId: 'none', volume: 0.4 }],
    ['an id not in the catalogue, volume above 1', '{"soundId":"bell","volume":1.7}', { soundId: 'chime', volume: 1 }],
    ['an inherited name is no id', '{"soundId":"toString","volume":0.5}', { soundId: 'chime', volume: 0.5 }],
    ['a negative volume', '{"soundId":"pop","volume":-0.2}', { soundId: 'pop', volume: 0 }],
    ['a volume stored as text', '{"soundId":"pop","volume":"0.3"}', { soundId: 'pop', volume: 0.6 }],
    ['a null volume', '{"soundId":"pop","volume":null}', { soundId: 'pop', volume: 0.6 }],
    ['no volume', '{"soundId":"ding"}', { soundId: 'ding', volume: 0.6 }],
    ['a volume of 0 stays 0', '{"soundId":"ding","volume":0}', { soundId: 'ding', volume: 0 }],
  ])('%s', (_case, stored, expected) => {
    expect(parseSoundSettings(stored)).toEqual(expected);
  });
});

describe('the sound settings store', () => {
  afterEach(() => {
    localStorage.clear();
    soundSettings.reload();
    vi.restoreAllMocks();
  });

  it('stores each change at once and tells listeners its origin', () => {
    const seen: [SoundSettings, SettingsOrigin][] = [];
    const stop = soundSettings.subscribe((settings, origin) => seen.push([settings, origin]));
    soundSettings.set({ soundId: 'pop' }, 'local');
    soundSettings.set({ volume: 3 }, 'account');
    stop();
    soundSettings.set({ volume: 0.1 }, 'local');
    expect(seen).toEqual([
      [{ soundId: 'pop', volume: 0.6 }, 'local'],
      [{ soundId: 'pop', volume: 1 }, 'account'],
    ]);
    expect(JSON.parse(localStorage.getItem(SOUND_SETTINGS_KEY)!)).toEqual({ soundId: 'pop', volume: 0.1 });
  });

  it('reads the defaults when storage cannot be read, and keeps a change for the page when it cannot be written', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('blocked', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    soundSettings.reload();
    expect(soundSettings.get()).toEqual({ soundId: 'chime', volume: 0.6 });
    soundSettings.set({ soundId: 'bloom' }, 'local');
    expect(soundSettings.get().soundId).toBe('bloom');
  });
});
