import { profile } from '../../core/transport/catalogue';
import { isSoundId } from './soundCatalogue';
import { soundSettings, volumeOf } from './soundSettings';

// Keeps the sound choice in the user's account so every device plays the
// same sound. The account wins at sign-in; local changes go to the account
// once the user has stopped moving the slider for a moment.

export const SAVE_DELAY_MS = 600;

type Save = (body: { sound: string; volume: number }) => Promise<unknown>;

/** The account's copy as the user record carries it; the server may send null for a volume never chosen. */
export interface AccountSound {
  readonly chatSound?: unknown;
  readonly chatSoundVolume?: number | null;
}

/** Starts the sync for a signed-in user; the returned function stops it. */
export function startSoundSync(user: AccountSound, save: Save = profile.setChatSound): () => void {
  const send = () => {
    const { soundId, volume } = soundSettings.get();
    // A failure is forgotten: the next local change sends the settings again.
    save({ sound: soundId, volume }).catch(() => undefined);
  };

  // Storage may have been cleared by a sign-out since this page read it.
  soundSettings.reload();
  if (isSoundId(user.chatSound)) {
    soundSettings.set({ soundId: user.chatSound, volume: user.chatSoundVolume == null ? 0.6 : volumeOf(user.chatSoundVolume) }, 'account');
  } else {
    send();
  }

  let timer: ReturnType<typeof setTimeout> | null = null;
  const stopListening = soundSettings.subscribe((_settings, origin) => {
    if (origin !== 'local') return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      send();
    }, SAVE_DELAY_MS);
  });
  return () => {
    stopListening();
    if (timer !== null) clearTimeout(timer);
  };
}
