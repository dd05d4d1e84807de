import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dropFiles, signInPeer, signInTab, type ChatPeer } from './chatExchange';
import { startWebSetting, type WebSetting } from './harness';

// Priya manages a group and her Library in one browser tab while Marcus, in a
// browser of his own, sees the group change live; Hana is only a name to add.

const PRIYA = { email: 'priya@lumen.example', name: 'Priya Nair' };
const MARCUS = { email: 'marcus@lumen.example', name: 'Marcus Lee' };
const HANA = { email: 'hana@lumen.example', name: 'Hana Sato' };
const NOTES = process.env.ZELVO_SCREENSHOTS ?? null;

interface ApiMessage {
  readonly attachments: { fileName: string }[];
}

async function until<T>(read: () => Promise<T>, done: (value: T) => boolean, what: string, timeoutMs = 15_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function signedInTab(setting: WebSetting, context: BrowserContext, email: string): Promise<Page> {
  const tab = await context.newPage();
  await tab.setViewportSize({ width: 1200, height: 800 });
  await signInTab(tab, setting.clientUrl, setting.webAppUrl, email, (address) => setting.signInCode(address));
  // A new user meets the application's tour and then the page's; both are skipped here.
  for (let tour = 0; tour < 2; tour += 1) await tab.getByRole('button', { name: 'Skip tour' }).click();
  return tab;
}

describe('conversation management and the Library in a browser tab', () => {
  let setting: WebSetting;
  let priya: Page;
  let marcus: Page;
  let marcusApi: ChatPeer;
  let group = '';
  const list = (tab: Page) => tab.getByRole('list', { name: 'Conversations' });

  beforeAll(async () => {
    setting = await startWebSetting();
    priya = await signedInTab(setting, await setting.browser.newContext(), PRIYA.email);
    marcus = await signedInTab(setting, await setting.browser.newContext(), MARCUS.email);
    marcusApi = await signInPeer(setting.apiUrl, MARCUS.email, (email) => setting.signInCode(email));
  });
  afterAll(async () => {
    await setting?.close();
  });

  it('creates a group with a colleague, renames it and adds a member, each seen live on the other side', async () => {
    await priya.getByRole('button', { name: 'New' }).click();
    const create = priya.getByRole('dialog', { name: 'New conversation' });
    await create.getByRole('button', { name: 'Group Channel' }).click();
    await create.getByRole('textbox', { name: 'Channel name' }).fill('Launch crew');
    await create.getByRole('searchbox', { name: 'Search people' }).fill('marcus');
    await create.getByRole('checkbox', { name: /Marcus Lee/ }).check();
    await create.getByRole('button', { name: 'Start Conversation' }).click();
    await create.waitFor({ state: 'detached' });
    await priya.getByRole('heading', { name: 'Launch crew' }).waitFor();

    // Marcus's list gains the group without a reload; he opens it.
    await list(marcus).getByRole('button', { name: /^Launch crew/ }).click();
    await marcus.getByRole('heading', { name: 'Launch crew' }).waitFor();

    await priya.getByRole('button', { name: 'Group settings' }).click();
    const settings = priya.getByRole('dialog', { name: 'Group settings' });
    const name = settings.getByRole('textbox', { name: 'Group name' });
    await name.fill('Launch team');
    await name.press('Enter');
    await priya.getByRole('heading', { name: 'Launch team' }).waitFor();
    await marcus.getByRole('heading', { name: 'Launch team' }).waitFor();

    await settings.getByRole('button', { name: 'Add', exact: true }).click();
    await settings.getByRole('checkbox', { name: HANA.name }).check();
    await settings.getByRole('button', { name: 'Add 1' }).click();
    await settings.getByRole('heading', { name: 'Members (3)' }).waitFor();
    await marcus.getByRole('region', { name: 'Launch team' }).getByText(new RegExp(`${HANA.name}`)).waitFor();
    if (NOTES !== null) await priya.screenshot({ path: `${NOTES}/group-settings.png` });

    // Marcus is no admin: his dialog offers only leaving, on his own row.
    await marcus.getByRole('button', { name: 'Group settings' }).click();
    const his = marcus.getByRole('dialog', { name: 'Group settings' });
    await his.getByText('Only group admins can change the photo.').waitFor();
    await expect(his.getByRole('textbox', { name: 'Group name' }).isDisabled()).resolves.toBe(true);
    await expect(his.getByRole('button', { name: /Remove member|Make admin|Archive group/ }).count()).resolves.toBe(0);
    await marcus.keyboard.press('Escape');
    await his.waitFor({ state: 'detached' });

    await priya.keyboard.press('Escape');
    await settings.waitFor({ state: 'detached' });
    const channels = await marcusApi.call<{ id: string; name: string | null }[]>('GET', '/api/chat/channels');
    group = channels.find((channel) => channel.name === 'Launch team')!.id;
  });

  it('takes a file dropped on the Library privately, shares it into two conversations, and deletes it for good', async () => {
    await priya.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Library' }).click();
    await priya.getByRole('heading', { name: 'Library', level: 1 }).waitFor();
    await dropFiles(priya, 'main', [{ name: 'launch-plan.txt', type: 'text/plain', text: 'T-minus 10' }]);
    const drop = priya.getByRole('dialog', { name: 'Upload 1 file to your Library?' });
    await drop.getByText('Only you can see them until you share them to a chat.').waitFor();
    await drop.getByRole('button', { name: 'Upload' }).click();

    const cards = priya.getByRole('list', { name: 'Library items' }).getByRole('listitem');
    const card = cards.filter({ hasText: 'launch-plan.txt' });
    await card.getByText('You · Only you · not shared yet').waitFor();

    await card.getByRole('button', { name: 'Share launch-plan.txt' }).click();
    const share = priya.getByRole('dialog', { name: 'Share launch-plan.txt' });
    await share.getByRole('checkbox', { name: /Launch team/ }).check();
    await share.getByRole('checkbox', { name: /Marcus Lee/ }).check();
    await share.getByRole('textbox', { name: 'Add a message (optional)' }).fill('Plan for Friday');
    await share.getByRole('button', { name: 'Send to 2' }).click();
    await share.getByText('Shared to 2 conversations.').waitFor();
    await share.getByRole('button', { name: 'Done' }).click();
    // The Library hears its own shares come back as messages: one card per conversation now.
    await until(() => card.count(), (count) => count === 2, 'a card per conversation');
    await marcus.getByRole('region', { name: 'Launch team' }).getByText('launch-plan.txt').waitFor();
    const messages = await marcusApi.call<ApiMessage[]>('GET', `/api/chat/channels/${group}/messages`);
    expect(messages.at(-1)!.attachments.map((attachment) => attachment.fileName)).toEqual(['launch-plan.txt']);
    if (NOTES !== null) await priya.screenshot({ path: `${NOTES}/library.png` });

    await card.first().getByRole('button', { name: 'Delete launch-plan.txt' }).click();
    const ask = priya.getByRole('alertdialog', { name: 'Delete this file?' });
    await ask.getByText(/will be removed from your Library and from every chat you sent it to/).waitFor();
    await ask.getByRole('button', { name: 'Delete' }).click();
    await until(() => card.count(), (count) => count === 0, 'the file to leave the Library');
    await marcus.getByRole('region', { name: 'Launch team' }).getByText('launch-plan.txt').waitFor({ state: 'detached' });

    await priya.reload();
    await priya.getByRole('heading', { name: 'Library', level: 1 }).waitFor();
    await cards.first().waitFor();
    await expect(card.count()).resolves.toBe(0);
  });
});
