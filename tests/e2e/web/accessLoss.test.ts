import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startWebSetting, type WebSetting } from './harness';
import { signInPeer, signInTab, type ChatPeer } from './chatExchange';

// A member whose chat is taken away while their tab is open: the server closes the tab's event
// stream, and the tab says so at once, without a reload and without reconnecting.

const AARON = 'aaron@lumen.example';
const DIEGO = 'diego@lumen.example';
const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

describe('the chat taken from a member while their tab is open', () => {
  let setting: WebSetting;
  let tab: Page;
  let admin: ChatPeer;

  beforeAll(async () => {
    setting = await startWebSetting();
    admin = await signInPeer(setting.apiUrl, AARON, (email) => setting.signInCode(email));
    tab = await setting.newTab();
    await tab.setViewportSize({ width: 1200, height: 800 });
    await signInTab(tab, setting.clientUrl, setting.webAppUrl, DIEGO, (email) => setting.signInCode(email));
    for (let tour = 0; tour < 2; tour += 1) await tab.getByRole('button', { name: 'Skip tour' }).click();
    await tab.getByRole('list', { name: 'Conversations' }).waitFor();
  });
  afterAll(async () => {
    await setting?.close();
  });

  it('shows that Team Chat isn’t available as soon as the role loses the module, on the same page', async () => {
    await tab.evaluate(() => Object.assign(window, { zelvoSamePage: true }));
    // The tab's stream is open before the change.
    await expect.poll(() => setting.logs.some((line) => / GET \/ws\/chat\?token=\[redacted\] 101 /.test(line))).toBe(true);
    const diego = (await admin.call<{ id: string; email: string }[]>('GET', '/api/company/members')).find((member) => member.email === DIEGO)!;

    await admin.call('PATCH', `/api/company/members/${diego.id}/role`, { role: 'OJT_TRAINEE' });
    await tab.getByRole('heading', { name: 'Team Chat isn’t available to you' }).waitFor();
    expect(await tab.evaluate(() => 'zelvoSamePage' in window)).toBe(true);
    expect(await tab.getByRole('list', { name: 'Conversations' }).count()).toBe(0);
    fs.mkdirSync(artifacts, { recursive: true });
    await tab.screenshot({ path: path.join(artifacts, 'access-lost-web.png') });
  });
});
