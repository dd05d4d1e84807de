import { SpringValue } from './spring';

// Display frames driven by the test, 16 ms apart.
let frames: FrameRequestCallback[] = [];
let now = 0;
beforeEach(() => {
  frames = [];
  now = 0;
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  vi.spyOn(performance, 'now').mockImplementation(() => now);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function runFrames(limit = 500): number {
  let count = 0;
  while (frames.length > 0 && count < limit) {
    now += 16;
    frames.shift()?.(now);
    count += 1;
  }
  return count;
}

describe('a spring', () => {
  it.each([
    ['the bubble’s scale', { stiffness: 420, damping: 22 }, 1, 1.08],
    ['the badge', { stiffness: 600, damping: 18 }, 0, 1],
    ['the symbols', { stiffness: 500, damping: 28 }, -1, 0],
  ])('for %s swings past its target and settles exactly on it', (_what, spring, from, to) => {
    const values: number[] = [];
    const onRest = vi.fn();
    new SpringValue(from, spring, (v) => values.push(v), onRest).to(to);
    const frameCount = runFrames();
    expect(frameCount).toBeLessThan(100); // settles within about 1.5 s
    expect(values.at(-1)).toBe(to);
    expect(onRest.mock.calls).toEqual([[to]]);
    expect(Math.max(...values)).toBeGreaterThan(to + 0.001);
  });

  it('turns round from where it is when the target changes midway', () => {
    const values: number[] = [];
    const spring = new SpringValue(0, { stiffness: 500, damping: 28 }, (v) => values.push(v));
    spring.to(1);
    for (let i = 0; i < 3; i++) frames.shift()?.((now += 16));
    const midway = spring.current;
    expect(midway).toBeGreaterThan(0);
    expect(midway).toBeLessThan(1);
    spring.to(0);
    runFrames();
    expect(values.at(-1)).toBe(0);
    expect(frames).toEqual([]); // one animation at a time
  });
});
