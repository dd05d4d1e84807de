// A first visit to the Scrum Board in the desktop host's panel, as it opens
// (compact): the page's tour walks Priya through its three steps, and she
// moves on with the real X pointer. The panel's window is larger than its
// card, and outside the card the pointer passes through to the desktop, so
// every tooltip has to lie inside the card for its buttons to take a click.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { waitFor } from '../lib/display.ts';
import { pointerClick } from '../lib/pointer.ts';
import { findByRole } from '../lib/screen.ts';

interface Placement {
  /** The tooltip's box lies inside the card's. */
  readonly inside: boolean;
  /** The step's anchor is not under the tooltip. */
  readonly anchorShown: boolean;
  readonly counter: string;
}

describe('a page tour in the desktop panel', () => {
  let chat: ChatInHost;

  /** Where the open step's tooltip lies, against the card and the step's anchor (its `data-tour` name). */
  const placement = (anchorName: string) =>
    chat.panel.evaluate<Placement>(`(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      const card = box('[data-tour-stage]');
      const tooltip = box('section[role=dialog]');
      const anchor = box('[data-tour="${anchorName}"]');
      return {
        inside: tooltip.top >= card.top && tooltip.left >= card.left && tooltip.bottom <= card.bottom && tooltip.right <= card.right,
        anchorShown: tooltip.bottom <= anchor.top || tooltip.top >= anchor.bottom || tooltip.right <= anchor.left || tooltip.left >= anchor.right,
        counter: document.querySelector('section[role=dialog] p').textContent,
      };
    })()`);

  beforeAll(async () => {
    // The chat page's tours are seen; the Scrum Board's is not.
    chat = await startChatInHost('priya@lumen.example');
  });
  afterAll(async () => {
    await chat?.stop();
  });

  it('shows each step inside the panel’s card, beside its anchor, and records the tour once finished', async () => {
    expect(await chat.panel.evaluate<number>('innerWidth')).toBeLessThan(600); // the compact panel
    await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'link', 'Scrum Board'));

    const steps = [
      { title: 'Sprints and backlog', anchor: 'scrum-sprint-bar', counter: 'Step 1 of 3', button: 'Next' },
      { title: 'Board or list', anchor: 'scrum-view-toggle', counter: 'Step 2 of 3', button: 'Next' },
      { title: 'Add tasks fast', anchor: 'scrum-new-task', counter: 'Step 3 of 3', button: 'Finish' },
    ];
    for (const step of steps) {
      await findByRole(chat.panel, 'dialog', step.title, 30_000);
      // Placed once drawn (the tooltip's height known) and after the spotlight's glide.
      const settled = await waitFor(`"${step.title}" placed`, async () => {
        const now = await placement(step.anchor);
        return now.inside && now.anchorShown ? now : undefined;
      });
      expect(settled.counter).toBe(step.counter);
      await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'button', step.button));
    }

    await waitFor('the tour to close', async () => (await chat.panel.evaluate<boolean>('document.querySelector("section[role=dialog]") === null')) || undefined);
    // The completion is sent as the tour closes; the server has it a moment later.
    await waitFor('the finished tour at the server', async () => {
      const me = await chat.self.call<{ toursSeen: string[] }>('GET', '/auth/me');
      return me.toursSeen.includes('scrum-page-v2') || undefined;
    });
  });
});
