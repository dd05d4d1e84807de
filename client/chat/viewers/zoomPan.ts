// The zoom and pan shared by the photo and document viewers: buttons, wheel,
// double click, pinch with two pointers, pan with one while zoomed, and a
// horizontal swipe while not zoomed. Plain state changes, so every gesture can
// be replayed as a trace of events; `useZoomPan` is the React edge.

export const MIN_SCALE = 1;
export const MAX_SCALE = 4;
export const WHEEL_STEP = 1.15;
export const DOUBLE_CLICK_SCALE = 2.5;
export const SWIPE_THRESHOLD_PX = 60;

export interface Point {
  readonly x: number;
  readonly y: number;
}

export interface View {
  readonly scale: number;
  readonly x: number;
  readonly y: number;
}

export interface Gesture {
  readonly view: View;
  /** Pointers down, by id, at their last known position. */
  readonly pointers: ReadonlyMap<number, Point>;
  readonly pinch: { readonly distance: number; readonly scale: number } | null;
  readonly swipeStart: Point | null;
}

export type Swipe = 'next' | 'previous';

export const IDENTITY: View = { scale: 1, x: 0, y: 0 };
export const initialGesture: Gesture = { view: IDENTITY, pointers: new Map(), pinch: null, swipeStart: null };

const clampScale = (scale: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));

/** The view at `scale` (clamped); back at 1 the pan returns to the origin. */
export function withScale(view: View, scale: number): View {
  const next = clampScale(scale);
  return next === MIN_SCALE ? IDENTITY : { ...view, scale: next };
}

export const zoomBy = (view: View, factor: number): View => withScale(view, view.scale * factor);
export const isZoomed = (view: View) => view.scale > MIN_SCALE;
export const canZoomIn = (view: View) => view.scale < MAX_SCALE;

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);
const firstTwo = (pointers: ReadonlyMap<number, Point>) => [...pointers.values()].slice(0, 2) as [Point, Point];

export function pointerDown(state: Gesture, id: number, at: Point): Gesture {
  const pointers = new Map(state.pointers).set(id, at);
  if (pointers.size === 2) {
    const [a, b] = firstTwo(pointers);
    return { ...state, pointers, pinch: { distance: distance(a, b), scale: state.view.scale }, swipeStart: null };
  }
  return { ...state, pointers, swipeStart: pointers.size === 1 ? at : state.swipeStart };
}

export function pointerMove(state: Gesture, id: number, at: Point): Gesture {
  const last = state.pointers.get(id);
  if (last === undefined) return state;
  const pointers = new Map(state.pointers).set(id, at);
  let view = state.view;
  if (pointers.size === 2 && state.pinch !== null && state.pinch.distance > 0) {
    const [a, b] = firstTwo(pointers);
    view = withScale(view, (state.pinch.scale * distance(a, b)) / state.pinch.distance);
  } else if (pointers.size === 1 && isZoomed(view)) {
    view = { ...view, x: view.x + at.x - last.x, y: view.y + at.y - last.y };
  }
  return { ...state, pointers, view };
}

/** The pointer lifted: the new state, and the swipe it completed, if any. */
export function pointerUp(state: Gesture, id: number, at: Point): { state: Gesture; swipe: Swipe | null } {
  const pointers = new Map(state.pointers);
  pointers.delete(id);
  const pinch = pointers.size < 2 ? null : state.pinch;
  let swipe: Swipe | null = null;
  const start = state.swipeStart;
  if (start !== null && pointers.size === 0 && !isZoomed(state.view)) {
    const dx = at.x - start.x;
    const dy = at.y - start.y;
    if (Math.abs(dx) >= SWIPE_THRESHOLD_PX && Math.abs(dx) > Math.abs(dy)) swipe = dx < 0 ? 'next' : 'previous';
  }
  return { state: { ...state, pointers, pinch, swipeStart: pointers.size === 0 ? null : start }, swipe };
}

export function pointerCancel(state: Gesture, id: number): Gesture {
  const pointers = new Map(state.pointers);
  pointers.delete(id);
  return { ...state, pointers, pinch: null, swipeStart: null };
}

/** A wheel turned by `deltaY` (negative: upwards, zoom in). */
export const wheel = (view: View, deltaY: number): View => (deltaY < 0 ? zoomBy(view, WHEEL_STEP) : deltaY > 0 ? zoomBy(view, 1 / WHEEL_STEP) : view);

export const doubleClick = (view: View): View => (isZoomed(view) ? IDENTITY : { scale: DOUBLE_CLICK_SCALE, x: 0, y: 0 });
