import { useSyncExternalStore } from 'react';
import { soundSettings, type SoundSettings } from './soundSettings';

/** The current sound settings; the view re-renders on every change. */
export function useSoundSettings(): SoundSettings {
  return useSyncExternalStore(soundSettings.subscribe, soundSettings.get);
}
