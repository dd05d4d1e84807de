// A stand-in for the audio output: it records what would sound and lets a
// test decide when a suspended context runs again.

export interface FakeOscillator {
  type: OscillatorType;
  startedAt: number | null;
}

export class FakeAudioContext {
  state: AudioContextState;
  currentTime = 2;
  readonly destination = {} as AudioDestinationNode;
  readonly oscillators: FakeOscillator[] = [];
  readonly gains: { value: number }[] = [];
  /** Called by `resume()`; the default runs the context at once. */
  onResume: () => Promise<void>;

  constructor(state: AudioContextState = 'running') {
    this.state = state;
    this.onResume = async () => {
      this.state = 'running';
    };
  }

  resume(): Promise<void> {
    return this.onResume();
  }

  createGain(): GainNode {
    const gain = { value: 1, setValueAtTime: () => undefined, exponentialRampToValueAtTime: () => undefined };
    this.gains.push(gain);
    return { gain, connect: () => undefined } as unknown as GainNode;
  }

  createOscillator(): OscillatorNode {
    const oscillator: FakeOscillator = { type: 'sine', startedAt: null };
    this.oscillators.push(oscillator);
    return {
      set type(value: OscillatorType) {
        oscillator.type = value;
      },
      frequency: { setValueAtTime: () => undefined, exponentialRampToValueAtTime: () => undefined },
      connect: () => undefined,
      start: (at: number) => {
        oscillator.startedAt = at;
      },
      stop: () => undefined,
    } as unknown as OscillatorNode;
  }
}
