// Priya manages a group and her Library in the desktop host's panel, with real
// X keystrokes and pointer clicks; Marcus is a second client of the chat server
// (its event stream and API), whose conversation list follows his removal live.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { API_ORIGIN, startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { waitFor } from '../lib/display.ts';
import { click, findByRole, queryByRole } from '../lib/screen.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const MARCUS = 'marcus@lumen.example';

/** A client of the chat server: its event stream, and its conversation list reloaded on every channel event, as the chat page does. */
async function secondClient(peer: ChatPeer) {
  let names: (string | null)[] = [];
  const reload = async () => {
    names = (await peer.call<{ name: string | null }[]>('GET', '/api/chat/channels')).map((channel) => channel.name);
  };
  await reload();
  const socket = new WebSocket(`${API_ORIGIN.replace('http', 'ws')}/ws/chat?token=${encodeURIComponent(peer.token)}`);
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  socket.on('message', (data) => {
    const { type } = JSON.parse(String(data)) as { type: string };
    if (type === 'channel_created' || type === 'channel_updated' || type === 'members_updated') void reload();
  });
  return { names: () => names, close: () => socket.close() };
}

describe('conversation management and the Library in the desktop host', () => {
  let chat: ChatInHost;
  let marcus: Awaited<ReturnType<typeof secondClient>>;

  const gone = (role: string, name: string | RegExp) =>
    waitFor(`the ${role} "${String(name)}" to go`, async () => (await queryByRole(chat.panel, role, name)).length === 0 || undefined);
  const press = async (role: string, name: string | RegExp) => click(await findByRole(chat.panel, role, name));
  const confirm = async (title: string, label: string) => {
    await findByRole(chat.panel, 'alertdialog', title);
    await press('button', label);
    await gone('alertdialog', title);
  };
  /** Opens the drawer of the narrow panel when it is closed (its "New" button is then out of sight). */
  const drawer = async () => {
    if ((await queryByRole(chat.panel, 'button', 'New')).length === 1) return;
    await press('button', 'Conversations');
    await findByRole(chat.panel, 'button', 'New');
  };

  beforeAll(async () => {
    chat = await startChatInHost('priya@lumen.example');
    marcus = await secondClient(await chat.signIn(MARCUS));
  });
  afterAll(async () => {
    marcus?.close();
    await chat?.stop();
  });

  it('creates a group with two colleagues, renames it, adds and removes a member (live on the removed side), archives and restores it', async () => {
    await drawer();
    await press('button', 'New');
    await findByRole(chat.panel, 'dialog', 'New conversation');
    await press('button', 'Group Channel');
    await press('textbox', 'Channel name');
    chat.typeIntoPanel('Launch crew');
    await press('checkbox', /^Marcus Lee/);
    await press('checkbox', /^Hana Sato/);
    await press('button', 'Start Conversation');
    await findByRole(chat.panel, 'heading', 'Launch crew');
    await waitFor('the group in the second client', async () => marcus.names().includes('Launch crew') || undefined);

    await press('button', 'Group settings');
    await findByRole(chat.panel, 'dialog', 'Group settings');
    await press('textbox', 'Group name');
    chat.typeIntoPanel('', 'ctrl+a');
    chat.typeIntoPanel('Launch team', 'Return');
    // The page behind the modal dialog is inert (out of the accessibility tree): its header is read directly.
    await waitFor('the new name in the header', async () => (await chat.panel.evaluate<string>('document.querySelector("section h2")?.textContent ?? ""')) === 'Launch team' || undefined);
    await waitFor('the new name in the second client', async () => marcus.names().includes('Launch team') || undefined);

    await press('button', 'Add');
    await press('checkbox', /^Diego Alvarez/);
    await press('button', 'Add 1');
    await findByRole(chat.panel, 'heading', 'Members (4)');

    await press('button', 'Remove member: Marcus Lee');
    await confirm('Remove Marcus Lee?', 'Remove');
    await findByRole(chat.panel, 'heading', 'Members (3)');
    await waitFor('the group to leave the removed member’s list', async () => !marcus.names().includes('Launch team') || undefined);

    await press('button', 'Archive group');
    await confirm('Archive this group?', 'Archive');
    await gone('dialog', 'Group settings');
    await drawer();
    await gone('button', /^Launch team/);
    await press('button', 'Show archived groups');
    await press('button', /^Launch team/);
    await findByRole(chat.panel, 'heading', /^Launch team/);
    await press('button', 'Group settings');
    await press('button', 'Restore group');
    await confirm('Restore this group?', 'Restore');
    // Restored while the archived groups are shown, the group is open among the conversations again.
    await findByRole(chat.panel, 'button', 'Archive group');
    await press('button', 'Close');
    await gone('dialog', 'Group settings');
    await drawer();
    await findByRole(chat.panel, 'button', 'Show archived groups');
    await findByRole(chat.panel, 'button', /^Launch team/);
  });

  it('takes a file dropped on the app into the Library, shares it into two conversations, and deletes it for good', async () => {
    await press('link', 'Library');
    await findByRole(chat.panel, 'heading', 'Library');
    await waitFor('the seeded picture’s thumbnail', () =>
      chat.panel.evaluate<boolean>('[...document.querySelectorAll("ul[aria-label=\'Library items\'] img")].some((picture) => picture.complete && picture.naturalWidth > 0)'),
    );
    // A file manager's drag, played as its events: the app-wide zone takes it.
    await chat.panel.evaluate(`(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['T-minus 10'], 'launch-plan.txt', { type: 'text/plain' }));
      const target = document.querySelector('main');
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      return true;
    })()`);
    await findByRole(chat.panel, 'dialog', 'Upload 1 file to your Library?');
    await press('button', 'Upload');
    await press('button', 'Share launch-plan.txt');
    await findByRole(chat.panel, 'dialog', 'Share launch-plan.txt');
    chat.typeIntoPanel('launch');
    await press('checkbox', /^Launch team/);
    await press('searchbox', 'Search conversations');
    chat.typeIntoPanel('', 'ctrl+a');
    chat.typeIntoPanel('marcus');
    await press('checkbox', /^Marcus Lee/);
    await press('button', 'Send to 2');
    await findByRole(chat.panel, 'button', 'Done');
    expect(await chat.panel.evaluate<string>('document.querySelector("dialog [role=status]").textContent')).toBe('Shared to 2 conversations.');
    await press('button', 'Done');

    // Both conversations show it, and the Library lists it once per conversation.
    const cards = () => queryByRole(chat.panel, 'button', 'Delete launch-plan.txt');
    await waitFor('a card per conversation', async () => (await cards()).length === 2 || undefined);
    const channels = await chat.self.call<{ id: string; name: string | null; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    const group = channels.find((channel) => channel.name === 'Launch team')!;
    const direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Marcus Lee'))!;
    for (const channel of [group, direct]) {
      const messages = await chat.self.call<{ attachments: { fileName: string }[] }[]>('GET', `/api/chat/channels/${channel.id}/messages`);
      expect(messages.at(-1)!.attachments.map((attachment) => attachment.fileName)).toEqual(['launch-plan.txt']);
    }

    await click((await cards())[0]!);
    await confirm('Delete this file?', 'Delete');
    await waitFor('the cards to go', async () => (await cards()).length === 0 || undefined);
    await chat.panel.evaluate('location.reload(); true');
    await findByRole(chat.panel, 'heading', 'Library');
    await findByRole(chat.panel, 'list', 'Library items');
    expect(await cards()).toHaveLength(0);
  }, 120_000);
});
