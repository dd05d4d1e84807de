// Finds what a person sees in a window's page through the web engine's own
// accessibility tree (role and accessible name), and acts on it with real
// input events sent over the debugging connection.
import type { PageSession } from './cdp.ts';
import { waitFor } from './display.ts';

interface AxNode {
  ignored: boolean;
  role?: { value: string };
  name?: { value: string };
  properties?: { name: string; value: { value: unknown } }[];
  backendDOMNodeId?: number;
}

/** One element of the page, found by role and accessible name. */
export interface Found {
  readonly page: PageSession;
  readonly backendNodeId: number;
  readonly name: string;
  /** Accessibility states such as `disabled` or `focused`. */
  readonly states: Readonly<Record<string, unknown>>;
}

const nameMatches = (name: string, wanted: string | RegExp) => (typeof wanted === 'string' ? name === wanted : wanted.test(name));

/** The elements with `role` whose accessible name is `name` (exactly, or matching a pattern). */
export async function queryByRole(page: PageSession, role: string, name: string | RegExp): Promise<Found[]> {
  const { root } = await page.send<{ root: { nodeId: number } }>('DOM.getDocument', { depth: 0 });
  const { nodes } = await page.send<{ nodes: AxNode[] }>('Accessibility.queryAXTree', {
    nodeId: root.nodeId,
    role,
    ...(typeof name === 'string' ? { accessibleName: name } : {}),
  });
  return nodes
    .filter((node) => !node.ignored && node.backendDOMNodeId !== undefined && nameMatches(node.name?.value ?? '', name))
    .map((node) => ({
      page,
      backendNodeId: node.backendDOMNodeId!,
      name: node.name?.value ?? '',
      states: Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value])),
    }));
}

/** Waits until exactly one element with `role` and `name` is on the page. */
export async function findByRole(page: PageSession, role: string, name: string | RegExp, timeoutMs?: number): Promise<Found> {
  return waitFor(
    `the ${role} "${String(name)}"`,
    async () => {
      const found = await queryByRole(page, role, name);
      return found.length === 1 ? found[0] : undefined;
    },
    timeoutMs,
  );
}

/** The element a CSS selector finds, for controls the accessibility tree names by a role of the engine's own (a date field). */
export async function findBySelector(page: PageSession, selector: string, timeoutMs?: number): Promise<Found> {
  return waitFor(
    `the element ${selector}`,
    async () => {
      const { root } = await page.send<{ root: { nodeId: number } }>('DOM.getDocument', { depth: 0 });
      const { nodeId } = await page.send<{ nodeId: number }>('DOM.querySelector', { nodeId: root.nodeId, selector });
      if (nodeId === 0) return undefined;
      const { node } = await page.send<{ node: { backendNodeId: number } }>('DOM.describeNode', { nodeId });
      return { page, backendNodeId: node.backendNodeId, name: selector, states: {} };
    },
    timeoutMs,
  );
}

/** Calls `fn` with the element as `this` in the page and answers its JSON result. */
async function callOn<T>(element: Found, fn: string): Promise<T> {
  const { object } = await element.page.send<{ object: { objectId: string } }>('DOM.resolveNode', {
    backendNodeId: element.backendNodeId,
  });
  const { result } = await element.page.send<{ result: { value: T } }>('Runtime.callFunctionOn', {
    objectId: object.objectId,
    functionDeclaration: fn,
    returnByValue: true,
  });
  return result.value;
}

export const textOf = (element: Found) => callOn<string>(element, 'function () { return this.textContent; }');

/**
 * Where the element rests, in the page's CSS pixels: like a person, aim at
 * where it stops — while the panel's card grows open or a list reorders, the
 * element is still on its way.
 */
export async function restingCentre(element: Found): Promise<{ x: number; y: number }> {
  const { page, backendNodeId } = element;
  await page.send('DOM.scrollIntoViewIfNeeded', { backendNodeId });
  const centre = async () => {
    const { quads } = await page.send<{ quads: number[][] }>('DOM.getContentQuads', { backendNodeId });
    const quad = quads[0];
    if (!quad) throw new Error(`"${element.name}" has no box on the screen`);
    return { x: (quad[0]! + quad[2]! + quad[4]! + quad[6]!) / 4, y: (quad[1]! + quad[3]! + quad[5]! + quad[7]!) / 4 };
  };
  let last = await centre();
  return waitFor(`"${element.name}" to come to rest`, async () => {
    const now = await centre(); // waitFor pauses between looks
    const resting = now.x === last.x && now.y === last.y;
    last = now;
    return resting ? now : undefined;
  });
}

/** A left click in the middle of the element, as the mouse does it, sent over the debugging connection. */
export async function click(element: Found): Promise<void> {
  const { page } = element;
  const { x, y } = await restingCentre(element);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1 });
}

/** Focuses a text field and types `text` (not empty) over whatever it held. */
export async function fill(element: Found, text: string): Promise<void> {
  await element.page.send('DOM.focus', { backendNodeId: element.backendNodeId });
  await callOn(element, 'function () { this.select(); }');
  await element.page.send('Input.insertText', { text });
}
