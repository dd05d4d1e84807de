import { isSoundId, type SoundId } from './soundCatalogue';

// The chosen message sound and its volume, kept in local storage and mirrored
// to the account. Every change says where it came from, so changes taken from
// the account are never sent back to it.

export const SOUND_SETTINGS_KEY = 'zelvo-chat-notification-sound';

export interface SoundSettings {
  readonly soundId: SoundId;
  /** 0…1. */
  readonly volume: number;
}

/** "local": the user changed it on this device; "account": taken from the user record. */
export type SettingsOrigin = 'local' | 'account';

export const DEFAULT_SOUND_SETTINGS: SoundSettings = { soundId: 'chime', volume: 0.6 };

/** A volume from anywhere: a number clamped to 0…1, anything else the default. */
export function volumeOf(value: unknown): number {
  if (typeof value !== 'number' || Number.isNaN(value)) return DEFAULT_SOUND_SETTINGS.volume;
  return Math.min(1, Math.max(0, value));
}

/** Settings from a stored text; whatever cannot be read falls back member by member. */
export function parseSoundSettings(text: string | null): SoundSettings {
  if (text === null) return DEFAULT_SOUND_SETTINGS;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return DEFAULT_SOUND_SETTINGS;
  }
  if (typeof value !== 'object' || value === null) return DEFAULT_SOUND_SETTINGS;
  const { soundId, volume } = value as Record<string, unknown>;
  return { soundId: isSoundId(soundId) ? soundId : DEFAULT_SOUND_SETTINGS.soundId, volume: volumeOf(volume) };
}

function readStored(): SoundSettings {
  try {
    return parseSoundSettings(localStorage.getItem(SOUND_SETTINGS_KEY));
  } catch {
    return DEFAULT_SOUND_SETTINGS;
  }
}

type Listener = (settings: SoundSettings, origin: SettingsOrigin) => void;

let current: SoundSettings = readStored();
const listeners = new Set<Listener>();

export const soundSettings = {
  get: (): SoundSettings => current,
  /** Stores the change at once and tells every listener with its origin. */
  set(change: Partial<SoundSettings>, origin: SettingsOrigin): void {
    current = {
      soundId: change.soundId !== undefined && isSoundId(change.soundId) ? change.soundId : current.soundId,
      volume: change.volume !== undefined ? volumeOf(change.volume) : current.volume,
    };
    try {
      localStorage.setItem(SOUND_SETTINGS_KEY, JSON.stringify(current));
    } catch {
      // Storage may be full or blocked; the choice still holds for this page.
    }
    for (const listener of [...listeners]) listener(current, origin);
  },
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
  /** Reads storage again (after a sign-out cleared it, and in tests). */
  reload(): void {
    current = readStored();
  },
};
