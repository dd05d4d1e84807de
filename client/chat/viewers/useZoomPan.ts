import { useCallback, useRef, useState, type PointerEvent, type WheelEvent } from 'react';
import {
  canZoomIn,
  doubleClick,
  initialGesture,
  isZoomed,
  pointerCancel,
  pointerDown,
  pointerMove,
  pointerUp,
  wheel,
  zoomBy,
  type Gesture,
  type Swipe,
} from './zoomPan';

/** The zoom-pan controller for one stage; `onSwipe` hears a completed swipe while not zoomed. */
export function useZoomPan(onSwipe: (swipe: Swipe) => void) {
  const [gesture, setGesture] = useState<Gesture>(initialGesture);
  // Pointer events can arrive faster than renders: each works on the latest state.
  const latest = useRef(gesture);
  const swipeHandler = useRef(onSwipe);
  swipeHandler.current = onSwipe;

  const apply = useCallback((next: Gesture) => {
    latest.current = next;
    setGesture(next);
  }, []);
  const setView = useCallback((change: (view: Gesture['view']) => Gesture['view']) => apply({ ...latest.current, view: change(latest.current.view) }), [apply]);

  const handlers = {
    onPointerDown(event: PointerEvent<HTMLElement>) {
      event.currentTarget.setPointerCapture?.(event.pointerId);
      apply(pointerDown(latest.current, event.pointerId, { x: event.clientX, y: event.clientY }));
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      if (!latest.current.pointers.has(event.pointerId)) return;
      apply(pointerMove(latest.current, event.pointerId, { x: event.clientX, y: event.clientY }));
    },
    onPointerUp(event: PointerEvent<HTMLElement>) {
      const { state, swipe } = pointerUp(latest.current, event.pointerId, { x: event.clientX, y: event.clientY });
      apply(state);
      if (swipe !== null) swipeHandler.current(swipe);
    },
    onPointerCancel(event: PointerEvent<HTMLElement>) {
      apply(pointerCancel(latest.current, event.pointerId));
    },
    onWheel(event: WheelEvent<HTMLElement>) {
      setView((view) => wheel(view, event.deltaY));
    },
    onDoubleClick() {
      setView(doubleClick);
    },
  };

  const { view } = gesture;
  return {
    view,
    zoomed: isZoomed(view),
    canZoomIn: canZoomIn(view),
    zoomBy: useCallback((factor: number) => setView((current) => zoomBy(current, factor)), [setView]),
    reset: useCallback(() => apply(initialGesture), [apply]),
    handlers,
  };
}

export type ZoomPan = ReturnType<typeof useZoomPan>;

/** The CSS transform of a zoom-pan view: the translation, then the scale. */
export const viewTransform = ({ scale, x, y }: Gesture['view']) => `translate(${x}px, ${y}px) scale(${scale})`;
