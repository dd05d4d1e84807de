// The bubble's endless animations (its breathing, the ripple rings, the
// sweep) are paused and moved from here, each at the step rate its element
// asks for in the style sheet (`--step-rate`, steps a second). The engine
// draws a frame for every step of any running animation, and a frame costs
// about the same whatever moved: at rates the eye cannot tell apart from the
// display's, the window draws a fraction of the frames. While paused nothing
// is drawn; resumed, every animation goes on from where it stood.

export interface MotionClock {
  now(): number;
  later(run: () => void, ms: number): unknown;
  cancel(handle: unknown): void;
}

const browserClock: MotionClock = {
  now: () => performance.now(),
  later: (run, ms) => setTimeout(run, ms),
  cancel: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Steps a second an animation asks for; the display's rate when it names none. */
export function cssStepRate(animation: Animation): number {
  const effect = animation.effect as KeyframeEffect | null;
  if (!effect?.target) return DISPLAY_RATE;
  const value = Number.parseFloat(getComputedStyle(effect.target, effect.pseudoElement).getPropertyValue('--step-rate'));
  return value > 0 ? Math.min(value, DISPLAY_RATE) : DISPLAY_RATE;
}

const DISPLAY_RATE = 60;
const HOLD_LOOK_MS = 1000;

const isEndless = (animation: Animation) => animation.effect?.getComputedTiming().iterations === Infinity;

export class SteppedMotion {
  private elapsed = 0;
  private resumedAt: number | null = null;
  private timer: unknown = null;
  private readonly rates = new WeakMap<Animation, number>();
  private readonly shown = new WeakMap<Animation, number>();

  constructor(
    private readonly root: Element,
    private readonly clock: MotionClock = browserClock,
    private readonly rateOf: (animation: Animation) => number = cssStepRate,
  ) {}

  /** The motion's own time: what has run, pauses left out. */
  time(): number {
    return this.resumedAt === null ? this.elapsed : this.elapsed + this.clock.now() - this.resumedAt;
  }

  get running(): boolean {
    return this.resumedAt !== null;
  }

  resume(): void {
    if (this.resumedAt !== null) return;
    this.clock.cancel(this.timer); // the watch kept while paused
    this.resumedAt = this.clock.now();
    this.step();
  }

  pause(): void {
    if (this.resumedAt === null) return;
    this.elapsed = this.time();
    this.resumedAt = null;
    this.clock.cancel(this.timer);
    this.hold();
  }

  // While paused, animations that appear (a ring drawn afresh) are stopped
  // where the others stand; looking once a second costs next to nothing.
  private readonly hold = () => {
    this.show(this.elapsed);
    this.timer = this.clock.later(this.hold, HOLD_LOOK_MS);
  };

  private endless(): Animation[] {
    if (typeof this.root.getAnimations !== 'function') return [];
    return this.root.getAnimations({ subtree: true }).filter(isEndless);
  }

  /** Shows every endless animation at its last step at or before `now`; answers the time to the next step. */
  private show(now: number): number {
    let next = Number.POSITIVE_INFINITY;
    for (const animation of this.endless()) {
      let rate = this.rates.get(animation);
      if (rate === undefined) {
        rate = this.rateOf(animation);
        this.rates.set(animation, rate);
      }
      if (animation.playState !== 'paused') animation.pause();
      const interval = 1000 / rate;
      // Every animation of one rate moves on the same ticks, so they share frames.
      const at = Math.floor(now / interval) * interval;
      if (this.shown.get(animation) !== at) {
        this.shown.set(animation, at);
        animation.currentTime = at;
      }
      next = Math.min(next, at + interval - now);
    }
    return next;
  }

  private readonly step = () => {
    const next = this.show(this.time());
    // With nothing to move, look again now and then for animations to come.
    this.timer = this.clock.later(this.step, Number.isFinite(next) ? Math.max(next, 1) : HOLD_LOOK_MS);
  };
}
