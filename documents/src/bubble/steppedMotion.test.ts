import { SteppedMotion, type MotionClock } from './steppedMotion';

// A clock the test moves by hand, and animations that record the times they
// were shown at: what the engine would draw.

class FakeClock implements MotionClock {
  time = 0;
  private timers: { at: number; run: () => void; id: number }[] = [];
  private nextId = 1;
  now = () => this.time;
  later = (run: () => void, ms: number) => {
    const id = this.nextId++;
    this.timers.push({ at: this.time + ms, run, id });
    return id;
  };
  cancel = (id: unknown) => {
    this.timers = this.timers.filter((timer) => timer.id !== id);
  };
  /** Moves time on to `until`, running the timers that fall due on the way. */
  advance(until: number) {
    for (;;) {
      this.timers.sort((a, b) => a.at - b.at);
      const due = this.timers[0];
      if (!due || due.at > until) break;
      this.timers.shift();
      this.time = due.at;
      due.run();
    }
    this.time = until;
  }
}

interface FakeAnimation {
  name: string;
  rate: number;
  iterations: number;
  playState: string;
  shown: number[];
  currentTime: number | null;
}

function fakeAnimation(name: string, rate: number, iterations = Infinity): FakeAnimation {
  const shown: number[] = [];
  let time: number | null = 0;
  return {
    name,
    rate,
    iterations,
    playState: 'running',
    shown,
    get currentTime() {
      return time;
    },
    set currentTime(value) {
      time = value;
      shown.push(value ?? NaN);
    },
  };
}

function setup(animations: FakeAnimation[]) {
  const clock = new FakeClock();
  const root = {
    getAnimations: () =>
      animations.map((fake) =>
        Object.assign(fake, {
          effect: { getComputedTiming: () => ({ iterations: fake.iterations }) },
          pause: () => (fake.playState = 'paused'),
        }),
      ),
  } as unknown as Element;
  const motion = new SteppedMotion(root, clock, (animation) => (animation as unknown as FakeAnimation).rate);
  return { clock, motion };
}

describe('stepped motion', () => {
  it('moves each endless animation at its own rate, on shared ticks, and leaves finite ones to the engine', () => {
    const rings = fakeAnimation('rings', 12);
    const breath = fakeAnimation('breath', 12);
    const sweep = fakeAnimation('sweep', 24);
    const wiggle = fakeAnimation('wiggle', 12, 1);
    const { clock, motion } = setup([rings, breath, sweep, wiggle]);

    motion.resume();
    clock.advance(999);

    expect(rings.playState).toBe('paused');
    expect(rings.shown).toHaveLength(12);
    expect(rings.shown).toEqual(breath.shown);
    expect(rings.shown.slice(0, 3).map(Math.round)).toEqual([0, 83, 167]);
    expect(sweep.shown).toHaveLength(24);
    // Every ring step is also a sweep step: one frame shows both.
    expect(rings.shown.every((t) => sweep.shown.some((s) => Math.abs(s - t) < 1e-6))).toBe(true);
    expect(wiggle.playState).toBe('running');
    expect(wiggle.shown).toEqual([]);
  });

  it('stands still while paused and goes on from where it stood, however long the pause', () => {
    const rings = fakeAnimation('rings', 12);
    const { clock, motion } = setup([rings]);
    motion.resume();
    clock.advance(2000);
    motion.pause();
    const stood = rings.shown.at(-1)!;
    const steps = rings.shown.length;

    clock.advance(600_000);
    expect(rings.shown).toHaveLength(steps);

    motion.resume();
    expect(rings.shown.at(-1)).toBe(stood);
    clock.advance(600_000 + 3000);
    const afterResume = rings.shown.slice(steps);
    expect(afterResume[0]! - stood).toBeCloseTo(1000 / 12, 6);
    // Never back to where it stood: nothing of the pause keeps running.
    expect(afterResume.every((time, at) => at === 0 || time > afterResume[at - 1]!)).toBe(true);
    expect(motion.time()).toBeCloseTo(5000, 6);
  });

  it('stops animations that appear while it is paused where the others stand, and takes them on when resumed', () => {
    const rings = fakeAnimation('rings', 12);
    const animations = [rings];
    const { clock, motion } = setup(animations);
    motion.resume();
    clock.advance(500);
    motion.pause();
    const redrawn = fakeAnimation('redrawn ring', 12);
    animations.push(redrawn);

    clock.advance(1500);
    expect(redrawn.playState).toBe('paused');
    expect(redrawn.shown).toEqual([rings.shown.at(-1)]);

    motion.resume();
    clock.advance(1600);
    expect(redrawn.shown.at(-1)).toBe(rings.shown.at(-1));
    expect(redrawn.shown.at(-1)).toBeGreaterThan(redrawn.shown[0]!);
  });
});
