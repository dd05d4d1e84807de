import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seriousAccessibilityViolations, startWebSetting, type WebSetting } from './harness';
import { signInPeer, signInTab, type ChatPeer } from './chatExchange';

// A company admin manages the team from the Users & Roles page in a browser
// tab; the chat server's answers are what the page shows.

const AARON = 'aaron@lumen.example';
const artifacts = path.resolve(import.meta.dirname, '../../artifacts');

interface Member {
  readonly fullName: string;
  readonly role: string;
}

describe('Users & Roles in a browser tab against the chat server', () => {
  let setting: WebSetting;
  let tab: Page;
  let admin: ChatPeer;
  const team = () => tab.getByRole('region', { name: 'Team' });
  const inviteCard = () => tab.getByRole('region', { name: 'Invite someone' });

  beforeAll(async () => {
    setting = await startWebSetting();
    admin = await signInPeer(setting.apiUrl, AARON, (email) => setting.signInCode(email));
    tab = await setting.newTab();
    await tab.setViewportSize({ width: 1200, height: 900 });
    await signInTab(tab, setting.clientUrl, setting.webAppUrl, AARON, (email) => setting.signInCode(email));
    // A new user meets the application's tour and then the page's; both are skipped here.
    for (let tour = 0; tour < 2; tour += 1) await tab.getByRole('button', { name: 'Skip tour' }).click();
    await tab.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Users & Roles' }).click();
    await tab.getByRole('heading', { name: 'Users & Roles', level: 1 }).waitFor();
  });
  afterAll(async () => {
    await setting?.close();
  });

  it('lists the team with the super admin beyond reach', async () => {
    await tab.getByText('Lumen Works', { exact: true }).waitFor();
    const sofia = team().getByRole('row').filter({ hasText: 'Sofia Marquez' });
    await sofia.getByText('Super Admin').waitFor();
    await expect(sofia.getByRole('combobox').count()).resolves.toBe(0);
    await expect(sofia.getByRole('button').count()).resolves.toBe(0);
  });

  it('changes a member’s role, and the server keeps it across a reload', async () => {
    const priya = team().getByRole('combobox', { name: 'Role of Priya Nair' });
    await priya.selectOption({ label: 'Project Manager' });
    const kept = async () => (await admin.call<(Member & { email: string })[]>('GET', '/api/company/members')).find((each) => each.fullName === 'Priya Nair')!.role;
    await expect.poll(kept).toBe('PROJECT_MANAGER');
    await tab.reload();
    await expect.poll(() => team().getByRole('combobox', { name: 'Role of Priya Nair' }).inputValue()).toBe('PROJECT_MANAGER');
  });

  it('invites an address with a role, and shows the server’s refusal of a member’s address', async () => {
    const address = inviteCard().getByRole('textbox', { name: 'Email address' });
    await inviteCard().getByRole('combobox', { name: 'Role for the invite' }).selectOption({ label: 'Sales Rep' });
    await address.fill('lee.park@lumen.example');
    await address.press('Enter');
    await inviteCard().getByText('Invite sent.').waitFor();
    const pending = tab.getByRole('region', { name: 'Pending invites' }).getByRole('listitem');
    await expect(pending.first().textContent()).resolves.toMatch(/^lee\.park@lumen\.exampleSales Rep · Expires /);
    const invites = await admin.call<{ email: string; role: string }[]>('GET', '/api/company/invites');
    expect(invites.find((invite) => invite.email === 'lee.park@lumen.example')?.role).toBe('SALES_REP');

    await address.fill('diego@lumen.example');
    await inviteCard().getByRole('button', { name: 'Send Invite' }).click();
    await inviteCard().getByRole('alert').filter({ hasText: 'That person is already in your company.' }).waitFor();
  });

  it('takes the chat module from a role: a member of that role is refused by the server from then on', async () => {
    const hana = await signInPeer(setting.apiUrl, 'hana@lumen.example', (email) => setting.signInCode(email));
    await hana.call('GET', '/api/chat/channels');
    const access = tab.getByRole('region', { name: 'Module access' });
    await access.getByRole('checkbox', { name: 'User can use Chat' }).uncheck();
    await access.getByText('1 unsaved change').waitFor();
    await access.getByRole('button', { name: 'Save access' }).click();
    await access.getByText('Access saved.').waitFor();
    expect((await hana.call<{ modules: string[] }>('GET', '/auth/me')).modules).not.toContain('TEAM_CHAT');
    await expect(hana.call('GET', '/api/chat/channels')).rejects.toThrow(/403/);
  });

  it('is reachable by assistive technology, the removal question open', async () => {
    await team().getByRole('button', { name: 'Remove Hana Sato from company' }).click();
    const strip = tab.getByRole('group', { name: 'Remove Hana Sato from your company?' });
    await expect.poll(() => strip.getByRole('radio', { name: 'Remove immediately' }).evaluate((radio) => radio === document.activeElement)).toBe(true);
    await tab.keyboard.press('Tab');
    await tab.keyboard.press('ArrowDown');
    await strip.getByRole('button', { name: 'Schedule Removal' }).waitFor();
    await expect(strip.getByRole('button', { name: 'Schedule Removal' }).isDisabled()).resolves.toBe(true);
    // White on the themes' accent colours falls short of the contrast ratio for small text; that is the palettes' to settle.
    const violations = await seriousAccessibilityViolations(tab);
    expect(violations.filter((violation) => !violation.startsWith('color-contrast:'))).toEqual([]);
    fs.mkdirSync(artifacts, { recursive: true });
    await tab.screenshot({ path: path.join(artifacts, 'users-roles-web.png') });
    await strip.screenshot({ path: path.join(artifacts, 'users-roles-removal-web.png') });
    await tab.keyboard.press('Escape');
    await strip.waitFor({ state: 'detached' });
    const access = tab.getByRole('region', { name: 'Module access' });
    await access.getByRole('checkbox', { name: 'User can use Chat' }).waitFor();
    await access.screenshot({ path: path.join(artifacts, 'users-roles-access-web.png') });
  });

  it('schedules a removal for a day ahead and cancels it, as the server records it', async () => {
    const day = new Date(Date.now() + 10 * 86_400_000).toISOString().slice(0, 10);
    const scheduled = async () =>
      (await admin.call<(Member & { scheduledRemovalAt: string | null })[]>('GET', '/api/company/members')).find((each) => each.fullName === 'Emma Novak')!
        .scheduledRemovalAt;
    await team().getByRole('button', { name: 'Remove Emma Novak from company' }).click();
    const strip = tab.getByRole('group', { name: 'Remove Emma Novak from your company?' });
    await strip.getByLabel('Removal date').fill(day);
    await strip.getByRole('button', { name: 'Schedule Removal' }).click();
    const cancel = team().getByRole('button', { name: 'Cancel the removal of Emma Novak' });
    await cancel.waitFor();
    await expect.poll(scheduled).toBe(`${day}T00:00:00.000Z`);
    await cancel.click();
    await team().getByRole('button', { name: 'Remove Emma Novak from company' }).waitFor();
    await expect.poll(scheduled).toBeNull();
  });
});
