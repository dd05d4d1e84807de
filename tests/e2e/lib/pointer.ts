// The real X pointer on an element of a window's page: xdotool moves and
// presses the mouse as a person's hand does, and the X server, the window
// manager and the web engine each take their part on the way to the page.
import { xdotool } from './display.ts';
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

/**
 * Presses on `from`, moves the pointer to `to` in small steps (a drag starts
 * only once the pointer has travelled a few pixels, and the page follows
 * every step), and releases it there.
 */
export async function pointerDrag(window: PageWindow, from: Found, to: { x: number; y: number }, steps = 12): Promise<void> {
  const start = await restingCentre(from);
  xdotool(window.env, ...at(window, start), 'mousedown', '1');
  for (let step = 1; step <= steps; step += 1) {
    const point = { x: start.x + ((to.x - start.x) * step) / steps, y: start.y + ((to.y - start.y) * step) / steps };
    xdotool(window.env, ...at(window, point), 'sleep', '0.05');
  }
  xdotool(window.env, ...at(window, to), 'sleep', '0.2', 'mouseup', '1');
}
