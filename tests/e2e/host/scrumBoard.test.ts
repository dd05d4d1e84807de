// Priya plans work on the Scrum Board in the desktop host's panel, expanded
// as a person does for a board, with the real X pointer and keyboard: cards
// dragged between columns go through the X server's drag and drop. Its dialogs
// and task panel dim the panel's card only, not the see-through window around it.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openExpandedPage, startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { screenshot, sleep, waitFor } from '../lib/display.ts';
import { pointerClick, pointerDrag } from '../lib/pointer.ts';
import { findByRole, queryByRole, restingCentre, textOf } from '../lib/screen.ts';

const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

interface Item {
  readonly title: string;
  readonly status: string;
}

describe('the Scrum Board in the desktop host', () => {
  let chat: ChatInHost;
  let opened: string; // where the fake browser writes the addresses it was given

  const press = async (role: string, name: string | RegExp) => pointerClick(chat.panelWindow(), await findByRole(chat.panel, role, name));
  /** The task titles of a column, top to bottom, as the page shows them. */
  const column = (status: string) =>
    chat.panel.evaluate<string[]>(
      `[...document.querySelectorAll('section[aria-label="${status}"] button[aria-label^="Open task "]')].map((card) => card.textContent)`,
    );
  const inColumn = (status: string, title: string) =>
    waitFor(`"${title}" in ${status}`, async () => (await column(status)).includes(title) || undefined, 30_000);
  /** The board as the person dragging sees it: the card lifted (or already taken out of its column), then the column it would land in marked. */
  const watching = (status: string) => ({
    lifted: () => chat.panel.evaluate<boolean>('document.querySelector("[class*=dragging], [class*=columnTarget]") !== null'),
    over: () => chat.panel.evaluate<boolean>(`/columnTarget/.test(document.querySelector('section[aria-label="${status}"]').className)`),
  });
  const boardId = () => chat.panel.evaluate<string>('document.querySelector("select[aria-label=Board]").value');
  const stored = async (title: string) =>
    (await chat.self.call<Item[]>('GET', `/api/scrum/boards/${await boardId()}/items`)).find((item) => item.title === title)?.status;

  /** Where the open dialog named `name` lies against the card: its dimmed frame, what it shows, and the platform's backdrop. */
  const placement = (name: string) =>
    chat.panel.evaluate<{ frameIsCard: boolean; shownInside: boolean; backdrop: string }>(`(() => {
      const card = document.querySelector('[data-tour-stage]').getBoundingClientRect();
      const named = (dialog) => dialog.getAttribute('aria-label') ?? document.getElementById(dialog.getAttribute('aria-labelledby'))?.textContent;
      const dialog = [...document.querySelectorAll('dialog[open]')].find((each) => named(each) === ${JSON.stringify(name)});
      const frame = dialog.getBoundingClientRect();
      const shown = dialog.firstElementChild.getBoundingClientRect();
      const near = (a, b) => Math.abs(a - b) < 1;
      return {
        frameIsCard: near(frame.top, card.top) && near(frame.left, card.left) && near(frame.right, card.right) && near(frame.bottom, card.bottom),
        shownInside: shown.top >= card.top - 0.5 && shown.left >= card.left - 0.5 && shown.bottom <= card.bottom + 0.5 && shown.right <= card.right + 0.5,
        backdrop: getComputedStyle(dialog, '::backdrop').backgroundColor,
      };
    })()`);
  /** A picture of the screen once the page has painted what it shows (the window system's copy follows a frame or two behind). */
  const shoot = async (name: string) => {
    await chat.panel.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))');
    await sleep(400);
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, name));
  };
  /** Waits for the dialog named `name` to dim the card and nothing else, with what it shows inside the card. */
  const confined = async (name: string) => {
    const now = await waitFor(`"${name}" inside the card`, async () => {
      const found = await placement(name).catch(() => undefined);
      return found?.frameIsCard && found.shownInside ? found : undefined;
    });
    expect(now.backdrop).toBe('rgba(0, 0, 0, 0)');
  };

  beforeAll(async () => {
    chat = await startChatInHost('priya@lumen.example', {
      tours: ['scrum-page-v2'],
      // The user's browser: a program that notes the address it is asked to open.
      beforeLaunch(profile) {
        const bin = path.join(profile.home, 'bin');
        opened = path.join(profile.home, 'opened.txt');
        fs.mkdirSync(bin);
        fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
        profile.env.PATH = `${bin}:${profile.env.PATH ?? ''}`;
      },
    });
    await openExpandedPage(chat, 'Scrum Board');
  });
  afterAll(async () => {
    await chat?.stop();
  });

  it('opens the connected project in the user’s browser from “Open in Projects”', async () => {
    const link = await findByRole(chat.panel, 'link', 'Open in Projects');
    const address = await chat.panel.evaluate<string>('document.querySelector("a[target=_blank][href*=\'/projects/\']").href');
    expect(address).toMatch(/^http:\/\/localhost:3001\/projects\/[\w-]+$/);
    await pointerClick(chat.panelWindow(), link);
    await waitFor('the browser to be asked', () => (fs.existsSync(opened) && fs.readFileSync(opened, 'utf8')) || undefined);
    expect(fs.readFileSync(opened, 'utf8')).toBe(`${address}\n`);
    expect(await chat.panel.evaluate<string>('location.pathname')).toBe('/scrum'); // the panel stays where it was
  });

  it('creates a board and a sprint, takes two typed tasks, and keeps a card dragged from To Do to Done across a reload', async () => {
    // "Board" names two buttons: the header's new-board button comes before the layout switch's.
    const newBoard = await waitFor('the new-board button', async () => (await queryByRole(chat.panel, 'button', 'Board'))[0]);
    await pointerClick(chat.panelWindow(), newBoard);
    await findByRole(chat.panel, 'dialog', 'New board');
    await confined('New board');
    chat.typeIntoPanel('Launch plan', 'Return');
    await waitFor('the new board', async () =>
      (await chat.panel.evaluate<string>('document.querySelector("select[aria-label=Board]")?.selectedOptions[0]?.textContent ?? ""')) === 'Launch plan' || undefined,
    );
    await press('button', 'New sprint');
    await findByRole(chat.panel, 'alertdialog', 'New sprint');
    chat.typeIntoPanel('Sprint 1', 'Return');
    await press('button', 'Start sprint');
    await findByRole(chat.panel, 'button', 'Complete sprint');

    await press('button', 'New task');
    await findByRole(chat.panel, 'textbox', 'New task');
    chat.typeIntoPanel('Write the launch note', 'Return');
    await inColumn('To Do', 'Write the launch note');
    chat.typeIntoPanel('Book the venue', 'Return');
    await inColumn('To Do', 'Book the venue');
    chat.typeIntoPanel('', 'Escape');
    expect(await column('To Do')).toEqual(['Write the launch note', 'Book the venue']);

    const card = await findByRole(chat.panel, 'button', 'Open task Book the venue');
    const done = await restingCentre(await findByRole(chat.panel, 'region', 'Done'));
    await pointerDrag(chat.panelWindow(), card, done, watching('Done'));
    await inColumn('Done', 'Book the venue');
    expect(await column('To Do')).toEqual(['Write the launch note']);
    await waitFor('the server to keep it', async () => (await stored('Book the venue')) === 'DONE' || undefined);

    // The page starts from the first board when it opens; the board is chosen again from the keyboard.
    await chat.panel.evaluate('location.reload(); true');
    const boards = await findByRole(chat.panel, 'combobox', 'Board');
    await chat.panel.send('DOM.focus', { backendNodeId: boards.backendNodeId });
    chat.typeIntoPanel('Launch');
    await inColumn('Done', 'Book the venue');
    expect(await column('To Do')).toEqual(['Write the launch note']);
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, 'scrum-board-host.png'));
  });

  it('dims only the panel’s card under the task panel and a question asked from it, each drawn inside the card', async () => {
    await press('button', 'Open task Write the launch note');
    await findByRole(chat.panel, 'dialog', 'Task: Write the launch note');
    await confined('Task: Write the launch note');
    await shoot('scrum-task-panel-host.png');
    // Its buttons take real X clicks: the pointer reaches them, so they are not where it passes through to the desktop.
    await press('button', 'Delete task');
    await findByRole(chat.panel, 'alertdialog', 'Delete this task?');
    await confined('Delete this task?');
    await shoot('scrum-question-host.png');
    await press('button', 'Cancel');
    await press('button', 'Close (Esc)');
    await waitFor('the dialogs to close', async () => (await chat.panel.evaluate<number>('document.querySelectorAll("dialog[open]").length')) === 0 || undefined);
  });

  it('puts a card back, with the reason, when the server cannot take the move', async () => {
    await inColumn('To Do', 'Write the launch note');
    await chat.server.close(); // the chat server stops answering
    const card = await findByRole(chat.panel, 'button', 'Open task Write the launch note');
    const inProgress = await restingCentre(await findByRole(chat.panel, 'region', 'In Progress'));
    await pointerDrag(chat.panelWindow(), card, inProgress, watching('In Progress'));
    const alert = await findByRole(chat.panel, 'dialog', 'Couldn’t save the change', 30_000);
    expect(await textOf(alert)).toContain('Failed to fetch');
    expect(await column('To Do')).toEqual(['Write the launch note']);
    expect(await column('In Progress')).toEqual([]);
    screenshot(chat.display.env, path.join(artifacts, 'scrum-board-refused-host.png'));
    await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'button', 'OK'));
    await waitFor('the message to close', async () => (await queryByRole(chat.panel, 'dialog', 'Couldn’t save the change')).length === 0 || undefined);
  });

  it('keeps a typed task the server cannot take in the add field, with the reason beside it', async () => {
    // The chat server is still stopped.
    await press('button', 'New task');
    await findByRole(chat.panel, 'textbox', 'New task');
    chat.typeIntoPanel('Order the banners', 'Return');
    // An alert takes no name from its text: it is read by its text.
    const reason = await waitFor('the reason', async () => (await chat.panel.evaluate<string | null>('document.querySelector("[role=alert]")?.textContent ?? null')) ?? undefined, 30_000);
    expect(reason).toBe('Couldn’t add the task: Failed to fetch');
    expect(await chat.panel.evaluate<string>('document.querySelector("input[aria-label=\'New task\']").value')).toBe('Order the banners');
    await shoot('scrum-quick-add-refused-host.png');
  });
});
