// Priya finds a message from long ago in another conversation: she reaches
// the search field with Ctrl+K and types a word from it with real X keys;
// the result names its conversation, author and the word. Enter opens that
// conversation at the message — well over a hundred messages up, so it comes
// from a page around it — in view and marked, and "Jump to latest" brings
// back the newest messages.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openConversation } from '../lib/chatPage.ts';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { sleep, waitFor } from '../lib/display.ts';
import { pointerClick } from '../lib/pointer.ts';
import { findByRole, queryByRole } from '../lib/screen.ts';
import type { ChatPeer } from '../web/chatExchange.ts';

const PRIYA = 'priya@lumen.example';
const FOUND = 'The quokka budget review moved to Thursday';
const LATER = 120;
const latestText = `Status update ${LATER}`;
const screens = path.resolve(import.meta.dirname, '../../artifacts/screens');

interface ApiMessage {
  readonly id: string;
}

/** Posts `body`, waiting out the server's posting limit when it is reached. */
async function post(peer: ChatPeer, channelId: string, body: string): Promise<ApiMessage> {
  for (;;) {
    try {
      return await peer.call<ApiMessage>('POST', `/api/chat/channels/${channelId}/messages`, { body });
    } catch (error) {
      if (!String(error).includes(': 429')) throw error;
      await sleep(1000);
    }
  }
}

describe('message search in the desktop host', () => {
  let chat: ChatInHost;
  let found: ApiMessage;

  /** What the panel's page says of focus, the thread shown and the message found. */
  const look = () =>
    chat.panel.evaluate<{ focus: string; thread: string | null; marked: boolean; inView: boolean; focusOnFound: boolean; latestShown: boolean; listbox: boolean }>(`(() => {
      const row = document.querySelector('[data-message-id=${JSON.stringify(found.id)}]');
      const scroller = row?.closest('ol')?.parentElement;
      const box = row?.getBoundingClientRect();
      const frame = scroller?.getBoundingClientRect();
      const active = document.activeElement;
      return {
        focus: active?.getAttribute('aria-label') ?? active?.tagName ?? '',
        thread: document.querySelector('main section[aria-label]')?.getAttribute('aria-label') ?? null,
        marked: row?.hasAttribute('data-found') ?? false,
        inView: box !== undefined && frame !== undefined && box.top >= frame.top && box.bottom <= frame.bottom,
        focusOnFound: active === row,
        latestShown: [...document.querySelectorAll('main li[data-message-id]')].some((item) => item.textContent.includes(${JSON.stringify(latestText)})),
        listbox: document.querySelector('[role="listbox"][aria-label="Search results"]') !== null,
      };
    })()`);

  /**
   * The panel's page as its web engine draws it: the X screen shows the host's
   * frame a while after the page has it on a busy machine, this one is the
   * page's state when asked.
   */
  const pageShot = async (name: string) => {
    const { data } = await chat.panel.send<{ data: string }>('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(screens, { recursive: true });
    fs.writeFileSync(path.join(screens, name), Buffer.from(data, 'base64'));
  };

  beforeAll(async () => {
    chat = await startChatInHost(PRIYA);
    const peers = [await chat.signIn('marcus@lumen.example'), await chat.signIn('hana@lumen.example'), await chat.signIn('aaron@lumen.example'), chat.self];
    const channels = await chat.self.call<{ id: string; name: string | null }[]>('GET', '/api/chat/channels');
    const product = channels.find((channel) => channel.name === 'Product Team')!.id;
    found = await post(peers[0]!, product, FOUND);
    // Several pages of later talk, from four people so the posting limit lets them through.
    for (let n = 1; n <= LATER; n += 1) await post(peers[n % peers.length]!, product, `Status update ${n}`);
    await openConversation(chat.panel, 'General');
  });
  afterAll(async () => {
    await chat?.stop();
  });

  it('lists a message from long ago in another conversation as a word of it is typed, and Escape goes back to the composer', async () => {
    const field = await findByRole(chat.panel, 'combobox', 'Search messages');
    chat.typeIntoPanel('', 'ctrl+k');
    await waitFor('the search field focused', async () => (await look()).focus === 'Search messages' || undefined);
    chat.typeIntoPanel('quokka');
    const option = await findByRole(chat.panel, 'option', /quokka budget review/, 15_000);
    const text = await chat.panel.evaluate<{ group: string; option: string; marks: string[] }>(`(() => {
      const option = document.querySelector('[role="option"]');
      const group = option.closest('[role="group"]');
      return {
        group: document.getElementById(group.getAttribute('aria-labelledby')).textContent,
        option: option.textContent,
        marks: [...option.querySelectorAll('mark')].map((mark) => mark.textContent),
      };
    })()`);
    expect(text.group).toBe('Product Team');
    expect(text.option).toContain('Marcus Lee');
    expect(text.marks).toEqual(['quokka']);
    expect(option).toBeDefined();
    expect(field).toBeDefined();
    await pageShot('search-results-host.png');

    chat.typeIntoPanel('', 'Escape');
    await waitFor('the results closed and the composer focused', async () => {
      const now = await look();
      return (now.focus === 'Message' && !now.listbox) || undefined;
    });
  });

  it('opens the conversation at the message with Enter on the result, in view and marked', async () => {
    chat.typeIntoPanel('', 'ctrl+k');
    await findByRole(chat.panel, 'option', /quokka budget review/);
    chat.typeIntoPanel('', 'Down', 'Return');
    const opened = await waitFor('the message found, in view and marked', async () => {
      const now = await look();
      return (now.thread === 'Product Team' && now.marked && now.inView && now.focusOnFound) || undefined;
    }, 20_000, 100);
    expect(opened).toBe(true);
    await pageShot('search-opened-host.png');
    // The page around it, not the newest: those come with the button.
    expect((await look()).latestShown).toBe(false);
    expect(await queryByRole(chat.panel, 'button', 'Jump to latest')).toHaveLength(1);
  });

  it('goes back to the newest messages with "Jump to latest"', async () => {
    await pointerClick(chat.panelWindow(), await findByRole(chat.panel, 'button', 'Jump to latest'));
    await waitFor('the newest messages', async () => (await look()).latestShown || undefined, 20_000);
    await waitFor('the button gone', async () => (await queryByRole(chat.panel, 'button', 'Jump to latest')).length === 0 || undefined);
    const lastInView = `(() => {
      const last = [...document.querySelectorAll('main li[data-message-id]')].at(-1);
      const box = last.getBoundingClientRect();
      const frame = last.closest('ol').parentElement.getBoundingClientRect();
      return last.textContent.includes(${JSON.stringify(latestText)}) && box.top >= frame.top && box.bottom <= frame.bottom + 1;
    })()`;
    await waitFor('the newest message in view', async () => (await chat.panel.evaluate<boolean>(lastInView)) || undefined);
  });
});
