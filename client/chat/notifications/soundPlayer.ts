import { environment } from '../../core/env/environment';
import { soundById } from './soundCatalogue';
import { soundSettings } from './soundSettings';
import { scheduleSound } from './soundSynth';

// Plays catalogue sounds on one output context. Browsers start a context
// suspended until the user has interacted with the page, and suspend it in the
// background; a sound that cannot start soon after its request is dropped, so a
// late resume never plays a stale sound.

/** A sound waits at most this long for a suspended context to run again. */
export const RESUME_WAIT_MS = 400;
/** Scheduling slightly ahead keeps the first note's attack whole. */
const LEAD_S = 0.01;

type OutputContext = Pick<AudioContext, 'state' | 'currentTime' | 'destination' | 'resume' | 'createGain' | 'createOscillator'>;

export interface SoundPlayer {
  /** Plays `soundId` at `volume` (the stored volume when left out); resolves to whether it was played. */
  play(soundId: string, volume?: number): Promise<boolean>;
  /** Resumes (or creates) the output context without a sound. */
  wake(): void;
}

export function createSoundPlayer(createContext: () => OutputContext, delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))): SoundPlayer {
  let context: OutputContext | null = null;

  const output = (): OutputContext => {
    if (context === null || context.state === 'closed') context = createContext();
    return context;
  };

  /** Whether `target` runs within the wait, asking it to resume once. */
  const running = async (target: OutputContext): Promise<boolean> => {
    if (target.state === 'running') return true;
    const resumed = target.resume().then(
      () => true,
      () => false,
    );
    const outcome = await Promise.race([resumed, delay(RESUME_WAIT_MS).then(() => false)]);
    return outcome && (target.state as AudioContextState) === 'running';
  };

  return {
    async play(soundId, volume = soundSettings.get().volume) {
      const sound = soundById(soundId);
      if (sound === undefined || sound.notes.length === 0 || !(volume > 0)) return false;
      try {
        const target = output();
        if (!(await running(target))) return false;
        scheduleSound(target as AudioContext, target.destination, sound, target.currentTime + LEAD_S, Math.min(1, volume));
        return true;
      } catch {
        return false;
      }
    },
    wake() {
      try {
        const target = output();
        if (target.state === 'suspended') void target.resume().catch(() => undefined);
      } catch {
        // No audio on this device: sounds stay silent.
      }
    },
  };
}

export const soundPlayer = createSoundPlayer(() => new AudioContext());

/**
 * Resumes the context on the first press or key anywhere (captured before any
 * other handler, since browsers only allow it inside a user gesture), whenever
 * the page becomes visible, and when the mobile shell resumes the app.
 */
export function wakeSoundOnActivity(player: SoundPlayer = soundPlayer): () => void {
  const gestures = ['pointerdown', 'touchend', 'keydown'] as const;
  const onGesture = () => {
    player.wake();
    for (const name of gestures) window.removeEventListener(name, onGesture, true);
  };
  const onVisible = () => {
    if (document.visibilityState === 'visible') player.wake();
  };
  for (const name of gestures) window.addEventListener(name, onGesture, true);
  document.addEventListener('visibilitychange', onVisible);
  if (environment.isNativeApp) window.__ZELVO_NATIVE__?.onResume(() => player.wake());
  return () => {
    for (const name of gestures) window.removeEventListener(name, onGesture, true);
    document.removeEventListener('visibilitychange', onVisible);
  };
}
