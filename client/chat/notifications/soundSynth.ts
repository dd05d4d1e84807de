import type { Sound } from './soundCatalogue';

// Turns a catalogue sound into audio nodes on any context, the live output or
// an offline one, so what is measured offline is what plays.

/** The level notes start from and decay to: exponential ramps cannot reach 0. */
const FLOOR = 0.0001;
const ATTACK_S = 0.01;
/** The oscillator runs a little past its envelope so the decay is never cut. */
const TAIL_S = 0.05;
/** Headroom: several notes at full gain still stay below clipping. */
export const MASTER_GAIN = 0.35;

/** Schedules `sound` from `start` (context seconds) at `volume` (0…1) into `destination`. */
export function scheduleSound(context: BaseAudioContext, destination: AudioNode, sound: Sound, start: number, volume: number): void {
  const master = context.createGain();
  master.gain.value = MASTER_GAIN * volume;
  master.connect(destination);
  for (const note of sound.notes) {
    const begin = start + note.offset;
    const end = begin + note.length;
    const oscillator = context.createOscillator();
    oscillator.type = note.waveform ?? 'sine';
    oscillator.frequency.setValueAtTime(note.frequency, begin);
    if (note.glideTo !== undefined) oscillator.frequency.exponentialRampToValueAtTime(note.glideTo, end);
    const envelope = context.createGain();
    envelope.gain.setValueAtTime(FLOOR, begin);
    envelope.gain.exponentialRampToValueAtTime(note.gain ?? 1, begin + ATTACK_S);
    envelope.gain.exponentialRampToValueAtTime(FLOOR, end);
    oscillator.connect(envelope);
    envelope.connect(master);
    oscillator.start(begin);
    oscillator.stop(end + TAIL_S);
  }
}

/** Seconds from the sound's start to the end of its last note. */
export const soundLength = (sound: Sound): number => Math.max(0, ...sound.notes.map((note) => note.offset + note.length));
