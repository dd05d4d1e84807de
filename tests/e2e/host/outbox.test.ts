// What Priya writes while the chat server cannot be reached is not lost: two
// messages typed with real X keys into two conversations wait in the outbox,
// the host is killed (SIGKILL, no chance to save anything) and started again,
// and once the server is back each message arrives exactly once, in the order
// written, and shows as sent. The draft she left in the composer comes back.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';
import type { PageSession } from '../lib/cdp.ts';
import { openConversation } from '../lib/chatPage.ts';
import { startChatInHost, type ChatInHost } from '../lib/chatInHost.ts';
import { visibleWindows, waitFor } from '../lib/display.ts';
import { invoke, launchHost, type RunningHost } from '../lib/host.ts';
import { click, findByRole, findBySelector } from '../lib/screen.ts';

const PRIYA = 'priya@lumen.example';
const FIRST = 'First thing written offline';
const SECOND = 'Second thing written offline';
const DRAFT = 'A draft that outlives a crash';
const screens = path.resolve(import.meta.dirname, '../../artifacts/screens');

interface ApiChannel {
  readonly id: string;
  readonly type: 'GROUP' | 'DIRECT';
  readonly name: string | null;
  readonly members: readonly { id: string; fullName: string }[];
}

interface ApiMessage {
  readonly id: string;
  readonly body: string | null;
  readonly createdAt: string;
  readonly clientMessageId?: string;
}

/** What the page keeps on the device for the outbox and the drafts, read without creating the database. */
const KEPT = `(async () => {
  if (!(await indexedDB.databases()).some((known) => known.name === 'zelvo-kept')) return [];
  return new Promise((resolve) => {
    const opened = indexedDB.open('zelvo-kept');
    opened.onerror = () => resolve([]);
    opened.onsuccess = () => {
      const db = opened.result;
      const read = db.transaction('records').objectStore('records').getAll();
      read.onsuccess = () => { db.close(); resolve(read.result); };
      read.onerror = () => { db.close(); resolve([]); };
    };
  });
})()`;

describe('the outbox across a crash of the host', () => {
  let chat: ChatInHost;
  let restartedServer: DevServer | undefined;
  let restarted: RunningHost | undefined;
  let first: ApiChannel;
  let second: ApiChannel;
  const nameOf = (channel: ApiChannel) =>
    channel.type === 'GROUP' ? channel.name! : channel.members.find((member) => member.id !== chat.self.id)!.fullName;

  const kept = async (panel: PageSession) => {
    const records = await panel.evaluate<Record<string, unknown>[]>(KEPT);
    return {
      outbox: records.filter((record) => 'clientMessageId' in record).map((record) => record.body),
      drafts: records.filter((record) => !('clientMessageId' in record)).map((record) => record.text),
    };
  };
  const text = (panel: PageSession) => panel.evaluate<string>('document.querySelector("main")?.innerText ?? ""');
  const messagesIn = (channel: ApiChannel) => chat.self.call<ApiMessage[]>('GET', `/api/chat/channels/${channel.id}/messages`);
  const withBody = async (channel: ApiChannel, body: string) => (await messagesIn(channel)).filter((message) => message.body === body);

  /**
   * The panel window alone, once what the screen shows has stopped changing:
   * the window's pixels follow the page's paint a little later on a busy machine.
   */
  const shoot = async (panelTitle: string, file: string) => {
    const id = visibleWindows(chat.display.env, panelTitle)[0]!;
    const capture = () => execFileSync('import', ['-window', id, 'png:-'], { env: chat.display.env });
    let last = capture();
    const still = await waitFor('the panel’s pixels to settle', () => {
      const now = capture();
      const same = now.equals(last);
      last = now;
      return same ? now : undefined;
    }, 15_000, 150);
    fs.mkdirSync(screens, { recursive: true });
    fs.writeFileSync(path.join(screens, file), still);
  };

  const typeInto = async (panel: PageSession, value: string, ...keys: string[]) => {
    await click(await findByRole(panel, 'textbox', 'Message'));
    chat.typeIntoPanel(value, ...keys);
  };

  beforeAll(async () => {
    chat = await startChatInHost(PRIYA);
    const channels = await chat.self.call<ApiChannel[]>('GET', '/api/chat/channels');
    [first, second] = [channels[0]!, channels[1]!];
  });
  afterAll(async () => {
    await restarted?.stop();
    await restartedServer?.close();
    await chat?.stop().catch(() => undefined);
    if (chat !== undefined) fs.rmSync(chat.work, { recursive: true, force: true });
  });

  it('with the server stopped, a message typed in each of two conversations waits, and a draft is kept', async () => {
    await chat.server.close();

    await openConversation(chat.panel, nameOf(first));
    await typeInto(chat.panel, FIRST, 'Return');
    await waitFor('the first message waiting', async () => (await text(chat.panel)).includes('Not sent yet — will retry') || undefined, 30_000);
    expect(await chat.panel.evaluate('document.querySelector("[data-pending] [role=status]")?.textContent')).toBe('Not sent yet — will retry');
    // This conversation was loaded before the server went: its thread and the waiting message below it.
    await shoot('Zelvo Chat', 'outbox-queued.png');

    await openConversation(chat.panel, nameOf(second));
    await typeInto(chat.panel, SECOND, 'Return');
    await waitFor('the second message waiting', async () => (await text(chat.panel)).includes('Not sent yet — will retry') || undefined, 30_000);
    await typeInto(chat.panel, DRAFT);
    await waitFor('the draft in the composer', async () => (await chat.panel.evaluate<string>('document.querySelector("input[aria-label=Message]").value')) === DRAFT || undefined);

    // Written to the device, which a crash does not undo.
    await waitFor('the outbox and the draft kept', async () => {
      const now = await kept(chat.panel);
      // Kept by id, in no order: the order of writing is in each record.
      return (JSON.stringify(now.outbox.sort()) === JSON.stringify([FIRST, SECOND]) && JSON.stringify(now.drafts) === JSON.stringify([DRAFT])) || undefined;
    });
  });

  it('killed and started again, the host sends each message once, in order, when the server is back', async () => {
    chat.host.process.kill('SIGKILL');
    await chat.host.exited;
    restarted = await launchHost(chat.profile);
    const panel = await restarted.page('panel');
    await waitFor('the kept outbox after the restart', async () => (await kept(panel)).outbox.length === 2 || undefined, 30_000);

    restartedServer = createServer({
      dataDir: path.join(chat.work, 'data'),
      port: 3001,
      host: 'localhost',
      testMode: true,
      libreOffice: null,
      log: () => undefined,
    });
    await restartedServer.listen();

    await waitFor('both messages at the server', async () => ((await withBody(first, FIRST)).length > 0 && (await withBody(second, SECOND)).length > 0) || undefined, 90_000);
    await waitFor('the outbox emptied', async () => (await kept(panel)).outbox.length === 0 || undefined, 30_000);
    const [one] = await withBody(first, FIRST);
    const [two] = await withBody(second, SECOND);
    expect(await withBody(first, FIRST)).toHaveLength(1);
    expect(await withBody(second, SECOND)).toHaveLength(1);
    expect(one!.clientMessageId).toMatch(/^[0-9a-f-]{36}$/);
    expect(Date.parse(one!.createdAt)).toBeLessThan(Date.parse(two!.createdAt));

    // Shown as sent: the server's message, no pending row.
    await invoke(await restarted.page('bubble'), 'toggle_panel');
    await waitFor('the panel to open', async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined);
    await openConversation(panel, nameOf(first));
    await findBySelector(panel, `[data-message-id="${one!.id}"]`);
    await waitFor('no pending row', async () => (await panel.evaluate('document.querySelectorAll("[data-pending]").length')) === 0 || undefined);
    expect((await text(panel)).split(FIRST)).toHaveLength(2);
  });

  it('brings back the draft: named in the list, and in the composer of its conversation', async () => {
    const panel = await restarted!.page('panel');
    // In the narrow panel the list is a drawer over the thread.
    if ((await panel.evaluate('document.querySelector("ul[aria-label=Conversations]") === null')) === true) await click(await findByRole(panel, 'button', 'Conversations'));
    await waitFor('the draft in the list', async () => {
      const row = await panel.evaluate<string>(
        `[...document.querySelectorAll('ul[aria-label=Conversations] li')].map((item) => item.innerText).find((line) => line.includes(${JSON.stringify(DRAFT)})) ?? ''`,
      );
      return row.includes(`Draft: ${DRAFT}`) || undefined;
    });
    await openConversation(panel, nameOf(second));
    await waitFor('the draft in the composer', async () => (await panel.evaluate<string>('document.querySelector("input[aria-label=Message]")?.value ?? ""')) === DRAFT || undefined);
    await findBySelector(panel, '[data-message-id]');
    await waitFor('no pending row', async () => (await panel.evaluate('document.querySelectorAll("[data-pending]").length')) === 0 || undefined);
    await shoot('Zelvo Chat', 'draft-restored.png');
  });
});
