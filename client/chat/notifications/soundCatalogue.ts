// The message sounds, synthesized from notes: each note is one oscillator with
// a short exponential attack and a decay to silence over its length.

export interface Note {
  /** Hz. */
  readonly frequency: number;
  /** Seconds after the sound's start. */
  readonly offset: number;
  /** Seconds. */
  readonly length: number;
  /** Peak gain; 1 when left out. */
  readonly gain?: number;
  readonly waveform?: OscillatorType;
  /** Hz the frequency glides to (exponentially) over the note's length. */
  readonly glideTo?: number;
}

export interface Sound {
  readonly id: SoundId;
  readonly label: string;
  readonly notes: readonly Note[];
}

export const SOUND_IDS = ['chime', 'ding', 'pop', 'glass', 'marimba', 'bloom', 'none'] as const;
export type SoundId = (typeof SOUND_IDS)[number];

export const SOUNDS: readonly Sound[] = [
  {
    id: 'chime',
    label: 'Chime',
    notes: [
      { frequency: 880, offset: 0, length: 0.5 },
      { frequency: 1318.5, offset: 0.12, length: 0.7 },
    ],
  },
  {
    id: 'ding',
    label: 'Ding',
    notes: [
      { frequency: 1046.5, offset: 0, length: 1.1 },
      { frequency: 2093, offset: 0, length: 0.6, gain: 0.25 },
    ],
  },
  { id: 'pop', label: 'Pop', notes: [{ frequency: 620, offset: 0, length: 0.12, glideTo: 180 }] },
  {
    id: 'glass',
    label: 'Glass',
    notes: [
      { frequency: 1568, offset: 0, length: 0.55, waveform: 'triangle' },
      { frequency: 2349.3, offset: 0.06, length: 0.5, waveform: 'triangle', gain: 0.5 },
    ],
  },
  {
    id: 'marimba',
    label: 'Marimba',
    notes: [
      { frequency: 523.25, offset: 0, length: 0.28 },
      { frequency: 784, offset: 0.13, length: 0.35 },
    ],
  },
  {
    id: 'bloom',
    label: 'Bloom',
    notes: [
      { frequency: 659.25, offset: 0, length: 1.2, gain: 0.7 },
      { frequency: 987.77, offset: 0.08, length: 1.1, gain: 0.6 },
      { frequency: 1318.5, offset: 0.16, length: 1, gain: 0.5 },
    ],
  },
  { id: 'none', label: 'None', notes: [] },
];

export const isSoundId = (value: unknown): value is SoundId => typeof value === 'string' && (SOUND_IDS as readonly string[]).includes(value);

export const soundById = (id: string): Sound | undefined => SOUNDS.find((sound) => sound.id === id);
