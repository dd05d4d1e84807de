// Aaron, a company admin, runs Users & Roles in the desktop host's expanded
// panel with the real X pointer and keyboard; the chat server's records are
// what each step is checked against.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openExpandedPage, startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { screenshot, waitFor } from '../lib/display.ts';
import { pointerClick } from '../lib/pointer.ts';
import { findByRole, findBySelector, queryByRole, type Found } from '../lib/screen.ts';

const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

interface Member {
  readonly fullName: string;
  readonly role: string;
  readonly scheduledRemovalAt: string | null;
}

describe('Users & Roles in the desktop host', () => {
  let chat: ChatInHost;

  const press = async (role: string, name: string | RegExp) => pointerClick(chat.panelWindow(), await findByRole(chat.panel, role, name));
  const shows = (text: string) =>
    waitFor(`"${text}" on the page`, async () => (await chat.panelText()).includes(text) || undefined, 30_000);
  const member = async (fullName: string) =>
    (await chat.self.call<Member[]>('GET', '/api/company/members')).find((each) => each.fullName === fullName)!;
  /** A closed selector takes the keyboard as a person types the start of an option. */
  const typeIntoSelector = async (selector: Found, text: string) => {
    await chat.panel.send('DOM.focus', { backendNodeId: selector.backendNodeId });
    chat.typeIntoPanel(text);
  };

  beforeAll(async () => {
    chat = await startChatInHost('aaron@lumen.example');
    await openExpandedPage(chat, 'Users & Roles');
  });
  afterAll(async () => {
    await chat?.stop();
  });


  it('invites an address with a role', async () => {
    await press('textbox', 'Email address');
    chat.typeIntoPanel('lee.park@lumen.example');
    await typeIntoSelector(await findByRole(chat.panel, 'combobox', 'Role for the invite'), 'Sales');
    await press('button', 'Send Invite');
    await shows('Invite sent.');
    const invites = await chat.self.call<{ email: string; role: string }[]>('GET', '/api/company/invites');
    expect(invites.find((invite) => invite.email === 'lee.park@lumen.example')?.role).toBe('SALES_REP');
  });

  it('changes a member’s role, kept by the server', async () => {
    await typeIntoSelector(await findByRole(chat.panel, 'combobox', 'Role of Priya Nair'), 'Project M');
    await waitFor('the new role at the server', async () => (await member('Priya Nair')).role === 'PROJECT_MANAGER' || undefined);
  });

  it('schedules a removal for a date typed in, and cancels it', async () => {
    const day = new Date(Date.now() + 10 * 86_400_000);
    const [year, month, date] = day.toISOString().slice(0, 10).split('-');
    await press('button', 'Remove Emma Novak from company');
    await findByRole(chat.panel, 'group', 'Remove Emma Novak from your company?');
    await press('radio', 'Schedule for');
    // The click lands on the field's middle part; the arrow keys go back to its first.
    await pointerClick(chat.panelWindow(), await findBySelector(chat.panel, 'input[aria-label="Removal date"]'));
    chat.typeIntoPanel('', 'Left', 'Left');
    chat.typeIntoPanel(`${month}${date}${year}`);
    await press('button', 'Schedule Removal');
    await findByRole(chat.panel, 'button', 'Cancel the removal of Emma Novak');
    expect((await member('Emma Novak')).scheduledRemovalAt).toBe(`${year}-${month}-${date}T00:00:00.000Z`);
    fs.mkdirSync(artifacts, { recursive: true });
    screenshot(chat.display.env, path.join(artifacts, 'users-roles-host.png'));

    await press('button', 'Cancel the removal of Emma Novak');
    await findByRole(chat.panel, 'button', 'Remove Emma Novak from company');
    await waitFor('the removal to be cancelled at the server', async () => (await member('Emma Novak')).scheduledRemovalAt === null || undefined);
  });

  it('takes the chat module from a role: its member loses the Chat page and is refused by the server', async () => {
    const hana = await chat.signIn('hana@lumen.example');
    await hana.call('GET', '/api/chat/channels');
    await press('checkbox', 'User can use Chat');
    await shows('1 unsaved change');
    await press('button', 'Save access');
    await shows('Access saved.');
    await expect(hana.call('GET', '/api/chat/channels')).rejects.toThrow(/403/);

    // Hana signs in to this panel: the chat is closed to her.
    await chat.panel.evaluate(`localStorage.setItem('zelvo_token', ${JSON.stringify(hana.token)}); location.replace('/'); true`);
    await findByRole(chat.panel, 'heading', 'Team Chat isn’t available to you', 30_000);
    expect(await queryByRole(chat.panel, 'link', 'Chat')).toEqual([]);
    screenshot(chat.display.env, path.join(artifacts, 'users-roles-no-chat-host.png'));
  });
});
