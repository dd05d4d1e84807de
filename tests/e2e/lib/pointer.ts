// The real X pointer on an element of a window's page: xdotool moves and
// presses the mouse as a person's hand does, and the X server, the window
// manager and the web engine each take their part on the way to the page.
import { waitFor, xdotool } from './display.ts';
import { restingCentre, type Found } from './screen.ts';

/** An X window and the display it is on; the page fills the window (one CSS pixel per screen pixel). */
export interface PageWindow {
  readonly env: NodeJS.ProcessEnv;
  readonly id: string;
}

const at = (window: PageWindow, point: { x: number; y: number }) => [
  'mousemove', '--window', window.id, String(Math.round(point.x)), String(Math.round(point.y)),
];

/** Moves the pointer onto the element and clicks its left button. */
export async function pointerClick(window: PageWindow, element: Found): Promise<void> {
  const point = await restingCentre(element);
  xdotool(window.env, ...at(window, point), 'click', '1');
}

/** What the page shows during a drag, as the person holding the mouse watches it. */
export interface DragWatch {
  /** The dragged item has lifted: the page took the drag's start. */
  lifted(): Promise<boolean>;
  /** The page shows the drop position at the pointer. */
  over(): Promise<boolean>;
}

/**
 * Presses on `from`, moves the pointer to `to` in small steps and releases it
 * there. Like a person, it watches the page: it goes on only once the item
 * has lifted (the window system's drag starts a moment after the pointer has
 * travelled a few pixels, later on a busy machine — a release before then is
 * lost and leaves the drag hanging), and lets go only once the drop position
 * shows, nudging the pointer while it waits so the page keeps hearing it.
 */
export async function pointerDrag(window: PageWindow, from: Found, to: { x: number; y: number }, watch: DragWatch): Promise<void> {
  const start = await restingCentre(from);
  const toward = (share: number) => ({ x: start.x + (to.x - start.x) * share, y: start.y + (to.y - start.y) * share });
  xdotool(window.env, ...at(window, start), 'mousedown', '1');
  let nudge = 0;
  const wiggle = (point: { x: number; y: number }) => {
    nudge = nudge === 0 ? 1 : 0;
    xdotool(window.env, ...at(window, { x: point.x + nudge, y: point.y }));
  };
  const early = toward(0.1);
  for (let step = 1; step <= 4; step += 1) xdotool(window.env, ...at(window, toward(0.025 * step)), 'sleep', '0.03');
  await waitFor('the dragged item to lift', async () => {
    if (await watch.lifted()) return true;
    wiggle(early);
    return undefined;
  });
  for (let step = 2; step <= 10; step += 1) xdotool(window.env, ...at(window, toward(step / 10)), 'sleep', '0.03');
  await waitFor('the drop position to show', async () => {
    if (await watch.over()) return true;
    wiggle(to);
    return undefined;
  });
  xdotool(window.env, ...at(window, to), 'mouseup', '1');
}
