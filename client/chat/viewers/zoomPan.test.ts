import {
  doubleClick,
  IDENTITY,
  initialGesture,
  pointerCancel,
  pointerDown,
  pointerMove,
  pointerUp,
  wheel,
  zoomBy,
  canZoomIn,
  type Gesture,
  type Point,
  type Swipe,
  type View,
} from './zoomPan';

// Gestures replayed as traces of pointer events: d(own), m(ove), u(p), c(ancel).
type Step = readonly ['d' | 'm' | 'u', number, number, number] | readonly ['c', number];

function replay(steps: readonly Step[], start: View = IDENTITY): { state: Gesture; swipes: Swipe[] } {
  let state: Gesture = { ...initialGesture, view: start };
  const swipes: Swipe[] = [];
  for (const step of steps) {
    if (step[0] === 'c') {
      state = pointerCancel(state, step[1]);
      continue;
    }
    const [kind, id, x, y] = step;
    const at: Point = { x, y };
    if (kind === 'd') state = pointerDown(state, id, at);
    else if (kind === 'm') state = pointerMove(state, id, at);
    else {
      const lifted = pointerUp(state, id, at);
      state = lifted.state;
      if (lifted.swipe !== null) swipes.push(lifted.swipe);
    }
  }
  return { state, swipes };
}

const zoomed: View = { scale: 2, x: 0, y: 0 };

describe('zoom limits', () => {
  it.each([
    ['zooming out from 1 stays at 1 with no pan', IDENTITY, [1 / 1.5], IDENTITY],
    ['zooming out to 1 drops the pan', { scale: 1.2, x: 30, y: -12 }, [1 / 1.5], IDENTITY],
    ['zooming in keeps the pan', { scale: 2, x: 30, y: -12 }, [1.5], { scale: 3, x: 30, y: -12 }],
    ['repeated zooming in stops at 4', IDENTITY, [1.5, 1.5, 1.5, 1.5, 1.5], { scale: 4, x: 0, y: 0 }],
    ['the wheel step and its inverse return to the start', { scale: 2, x: 5, y: 5 }, [1.15, 1 / 1.15], { scale: 2, x: 5, y: 5 }],
  ] as const)('%s', (_, start, factors, expected) => {
    const view = factors.reduce<View>((current, factor) => zoomBy(current, factor), start);
    expect(view.scale).toBeCloseTo(expected.scale, 10);
    expect([view.x, view.y]).toEqual([expected.x, expected.y]);
  });

  it('no longer zooms in at 4', () => {
    expect(canZoomIn(zoomBy(IDENTITY, 10))).toBe(false);
    expect(canZoomIn(zoomBy(IDENTITY, 3.99))).toBe(true);
  });

  it.each([
    ['upwards zooms in by 1.15', IDENTITY, -100, 1.15],
    ['downwards zooms out by 1.15', { scale: 2.3, x: 0, y: 0 }, 100, 2],
    ['downwards at 1 stays at 1', IDENTITY, 100, 1],
    ['no vertical movement changes nothing', zoomed, 0, 2],
  ] as const)('wheel %s', (_, start, deltaY, scale) => {
    expect(wheel(start, deltaY).scale).toBeCloseTo(scale, 10);
  });

  it.each([
    ['unzoomed to 2.5 with no pan', { scale: 1, x: 0, y: 0 }, { scale: 2.5, x: 0, y: 0 }],
    ['zoomed back to the fit', { scale: 3, x: 40, y: 9 }, IDENTITY],
  ] as const)('double click: %s', (_, start, expected) => {
    expect(doubleClick(start)).toEqual(expected);
  });
});

describe('pointer gestures', () => {
  it.each<[string, readonly Step[], View, Swipe[]]>([
    ['a 60 px swipe leftwards is next', [['d', 1, 200, 100], ['m', 1, 170, 105], ['u', 1, 140, 110]], IDENTITY, ['next']],
    ['a 60 px swipe rightwards is previous', [['d', 1, 100, 100], ['u', 1, 160, 100]], IDENTITY, ['previous']],
    ['59 px is no swipe', [['d', 1, 200, 100], ['u', 1, 141, 100]], IDENTITY, []],
    ['a mostly vertical drag is no swipe', [['d', 1, 200, 100], ['u', 1, 130, 180]], IDENTITY, []],
    ['a diagonal of equal sides is no swipe', [['d', 1, 200, 100], ['u', 1, 120, 180]], IDENTITY, []],
    ['a cancelled pointer forgets its swipe', [['d', 1, 200, 100], ['c', 1], ['d', 1, 140, 100], ['u', 1, 140, 100]], IDENTITY, []],
    ['a pinch drops the swipe start', [['d', 1, 200, 100], ['d', 2, 300, 100], ['u', 2, 300, 100], ['u', 1, 100, 100]], IDENTITY, []],
  ])('%s', (_, steps, view, swipes) => {
    const result = replay(steps);
    expect(result.swipes).toEqual(swipes);
    expect(result.state.view).toEqual(view);
    expect(result.state.pointers.size).toBe(0);
  });

  it('pans instead of swiping while zoomed, by the movement since the last position', () => {
    const { state, swipes } = replay([['d', 1, 200, 100], ['m', 1, 170, 110], ['m', 1, 140, 100], ['u', 1, 140, 100]], zoomed);
    expect(swipes).toEqual([]);
    expect(state.view).toEqual({ scale: 2, x: -60, y: 0 });
  });

  it('does not pan at scale 1', () => {
    expect(replay([['d', 1, 0, 0], ['m', 1, 30, 40]]).state.view).toEqual(IDENTITY);
  });

  it.each([
    ['spreading to twice the distance doubles the scale', 1.5, 200, 3],
    ['spreading beyond the limit stops at 4', 2, 400, 4],
    ['pinching to half from 1.5 stops at 1', 1.5, 50, 1],
  ])('pinch: %s', (_, startScale, endDistance, scale) => {
    const { state } = replay([['d', 1, 0, 0], ['d', 2, 100, 0], ['m', 2, endDistance, 0]], { scale: startScale, x: 0, y: 0 });
    expect(state.view.scale).toBeCloseTo(scale, 10);
  });

  it('ends the pinch when a finger lifts, so the other one pans', () => {
    const { state } = replay([['d', 1, 0, 0], ['d', 2, 100, 0], ['m', 2, 200, 0], ['u', 2, 200, 0], ['m', 1, 10, 20]]);
    expect(state.pinch).toBeNull();
    expect(state.view).toEqual({ scale: 2, x: 10, y: 20 });
  });

  it('ignores moves of a pointer that is not down', () => {
    expect(replay([['m', 7, 50, 50]]).state).toEqual(initialGesture);
  });
});
