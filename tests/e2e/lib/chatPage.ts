// The chat page as a person uses it in the narrow panel: the conversation
// list is a drawer over the thread, and the list reorders as messages come.
import type { PageSession } from './cdp.ts';
import { waitFor } from './display.ts';
import { click, queryByRole } from './screen.ts';
import { steady } from './settle.ts';

const openThread = (panel: PageSession) =>
  panel.evaluate<string | null>('document.querySelector("main section[aria-label]")?.getAttribute("aria-label") ?? null');
const drawerOpen = (panel: PageSession) => panel.evaluate<boolean>('document.querySelector("aside[class*=drawer]") !== null');

/**
 * Waits until the panel's card has kept its place for a whole second. It
 * opens with an animation whose frames come slowly on a busy machine: a click
 * aimed at an element while the card still grows can land on another one (a
 * conversation's click once landed on the navigation's Settings entry).
 */
export async function cardSettled(panel: PageSession): Promise<void> {
  await steady('the panel’s card', () => panel.evaluate<string>('JSON.stringify(document.querySelector("main")?.getBoundingClientRect())'), 6, 200);
}

/**
 * Opens the conversation named `name` and leaves its thread in view: picks it
 * from the list (opening the drawer first where there is one) until its
 * thread is the one shown with no drawer over it. A pick that a reordering
 * list sent to a neighbour is simply made again.
 */
export async function openConversation(panel: PageSession, name: string): Promise<void> {
  const entry = new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`);
  await cardSettled(panel);
  await waitFor(`the conversation "${name}" in view`, async () => {
    const shown = (await openThread(panel)) === name;
    const covered = await drawerOpen(panel);
    if (shown && !covered) return true;
    const inList = await queryByRole(panel, 'button', entry);
    if (inList.length === 1 && (covered || !shown)) {
      await click(inList[0]!);
    } else if (!covered) {
      const drawer = await queryByRole(panel, 'button', 'Conversations');
      if (drawer.length === 1) await click(drawer[0]!);
    }
    return undefined;
  }, 30_000, 300);
}
