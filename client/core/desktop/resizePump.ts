// The resize protocol of the panel's grips, without the DOM: one pointer
// gesture on a grip turns into window sizes sent to the host. At most one
// call is in flight; sizes that arrive meanwhile are dropped in favour of the
// newest, and after the pointer is released the last size goes out once more
// with `done` set, which is when the host stores it.

export type GripEdge = 'n' | 'e' | 's' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

export type SendSize = (width: number, height: number, fromLeft: boolean, fromTop: boolean, done: boolean) => Promise<void>;

interface Size {
  width: number;
  height: number;
}

interface Gesture {
  edge: GripEdge;
  startX: number;
  startY: number;
  start: Size;
}

export interface ResizePump {
  /** Pointer down on a grip; false (and nothing remembered) unless it is the primary button. */
  press(edge: GripEdge, button: number, screenX: number, screenY: number, windowSize: Size): boolean;
  /** Pointer move while pressed. */
  move(screenX: number, screenY: number): void;
  /** Pointer up (or the gesture was cancelled). Resolves once the final size has been sent. */
  release(): Promise<void>;
}

export function createResizePump(send: SendSize, report: (error: unknown) => void = console.error): ResizePump {
  let gesture: Gesture | null = null;
  let last: Size | null = null;
  let pending: Size | null = null;
  let inFlight: Promise<void> | null = null;

  const pump = () => {
    if (inFlight !== null || pending === null || gesture === null) return;
    const size = pending;
    pending = null;
    const edge = gesture.edge;
    inFlight = send(size.width, size.height, edge.includes('w'), edge.includes('n'), false)
      .catch(report)
      .finally(() => {
        inFlight = null;
        pump();
      });
  };

  return {
    press(edge, button, screenX, screenY, windowSize) {
      if (button !== 0) return false;
      gesture = { edge, startX: screenX, startY: screenY, start: { ...windowSize } };
      last = null;
      pending = null;
      return true;
    },
    move(screenX, screenY) {
      if (gesture === null) return;
      const edge = gesture.edge;
      const dx = screenX - gesture.startX;
      const dy = screenY - gesture.startY;
      const width = gesture.start.width + (edge.includes('e') ? dx : edge.includes('w') ? -dx : 0);
      const height = gesture.start.height + (edge.includes('s') ? dy : edge.includes('n') ? -dy : 0);
      last = { width, height };
      pending = last;
      pump();
    },
    async release() {
      if (gesture === null) return;
      const edge = gesture.edge;
      const final = last;
      gesture = null;
      last = null;
      pending = null;
      if (final === null) return;
      while (inFlight !== null) await inFlight;
      await send(final.width, final.height, edge.includes('w'), edge.includes('n'), true).catch(report);
    },
  };
}
