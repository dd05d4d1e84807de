import { useEffect, useLayoutEffect, useRef } from 'react';

// A damped spring for the small windows' few moving numbers (the bubble's
// scale, its symbols, its badge), so the bubble document does without an
// animation library.

export interface Spring {
  readonly stiffness: number;
  readonly damping: number;
  readonly mass?: number;
}

const STEP = 1 / 1000; // integration step, seconds
const LONGEST_FRAME = 0.064; // a stalled frame does not make the spring jump
const AT_REST = 0.001;

/** A number that follows its target with a spring, one display frame at a time. */
export class SpringValue {
  private value: number;
  private velocity = 0;
  private target: number;
  private frame = 0;
  private last = 0;

  constructor(
    initial: number,
    private readonly spring: Spring,
    private readonly onChange: (value: number) => void,
    private readonly onRest: (value: number) => void = () => undefined,
  ) {
    this.value = initial;
    this.target = initial;
  }

  get current(): number {
    return this.value;
  }

  /** Jumps to `value` and stays there. */
  jump(value: number): void {
    this.stop();
    this.value = value;
    this.target = value;
    this.velocity = 0;
    this.onChange(value);
  }

  /** Springs from where it is, with the speed it has, towards `target`. */
  to(target: number): void {
    this.target = target;
    if (this.frame !== 0) return;
    if (typeof requestAnimationFrame !== 'function') {
      this.jump(target);
      this.onRest(target);
      return;
    }
    this.last = performance.now();
    this.frame = requestAnimationFrame(this.tick);
  }

  stop(): void {
    if (this.frame !== 0) cancelAnimationFrame(this.frame);
    this.frame = 0;
  }

  private readonly tick = (now: number) => {
    const { stiffness, damping, mass = 1 } = this.spring;
    let elapsed = Math.min(Math.max((now - this.last) / 1000, 0), LONGEST_FRAME);
    this.last = now;
    for (; elapsed > 0; elapsed -= STEP) {
      const dt = Math.min(STEP, elapsed);
      const force = -stiffness * (this.value - this.target) - damping * this.velocity;
      this.velocity += (force / mass) * dt;
      this.value += this.velocity * dt;
    }
    if (Math.abs(this.velocity) < AT_REST && Math.abs(this.value - this.target) < AT_REST) {
      this.frame = 0;
      this.value = this.target;
      this.velocity = 0;
      this.onChange(this.value);
      this.onRest(this.value);
      return;
    }
    this.onChange(this.value);
    this.frame = requestAnimationFrame(this.tick);
  };
}

/**
 * Drives `apply` with a spring that follows `target`; the first render shows
 * `initial` (default: the target). `onRest` runs when the spring settles.
 */
export function useSpring(
  target: number,
  spring: Spring,
  apply: (value: number) => void,
  options: { initial?: number; onRest?: (value: number) => void } = {},
): SpringValue {
  const handlers = useRef({ apply, onRest: options.onRest });
  handlers.current = { apply, onRest: options.onRest };
  const value = useRef<SpringValue | null>(null);
  value.current ??= new SpringValue(
    options.initial ?? target,
    spring,
    (v) => handlers.current.apply(v),
    (v) => handlers.current.onRest?.(v),
  );
  const springValue = value.current;

  useLayoutEffect(() => {
    handlers.current.apply(springValue.current);
    return () => springValue.stop();
  }, [springValue]);

  useEffect(() => {
    springValue.to(target);
  }, [springValue, target]);

  return springValue;
}
