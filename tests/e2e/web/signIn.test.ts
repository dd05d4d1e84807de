import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startWebSetting, type WebSetting } from './harness';

// A browser tab signs in through the company web application: the client
// sends a signed-out tab there, the web application's session comes back
// through the silent sign-in with a token the client takes off the address bar.

const MEMBER = { email: 'priya@lumen.example', name: 'Priya Nair' };

describe('web mode sign-in', () => {
  let setting: WebSetting;
  let tab: Page;

  beforeAll(async () => {
    setting = await startWebSetting();
  });
  afterAll(async () => {
    await setting?.close();
  });

  it('sends a signed-out tab from /login to the web application’s sign-in page, which sends it back signed in', async () => {
    tab = await setting.newTab();
    await tab.goto(`${setting.clientUrl}/login`);
    // The sign-in is asked to come back to this tab, which waits for that one token.
    await tab.waitForURL((url) => url.href.startsWith(`${setting.server.webUrl}/login?return=`));
    await tab.getByLabel('Email').fill(MEMBER.email);
    await tab.getByRole('button', { name: 'Send code' }).click();
    await tab.getByLabel('Sign-in code').fill(await setting.signInCode(MEMBER.email));
    await tab.getByRole('button', { name: 'Sign in' }).click();
    await tab.getByText(MEMBER.name).waitFor();
    expect(tab.url()).toBe(`${setting.clientUrl}/`);
    // Only the web application's session stays, for the silent sign-in of the next tab.
    await tab.evaluate(() => localStorage.clear());
  });

  it('comes back signed in from the silent sign-in with a clean address bar', async () => {
    tab = await setting.newTab();
    await tab.goto(`${setting.clientUrl}/library?view=grid`);
    await tab.getByText(MEMBER.name).waitFor();
    expect(tab.url()).toBe(`${setting.clientUrl}/library?view=grid`);
    await expect(tab.getByRole('link', { name: 'Library' }).getAttribute('aria-current')).resolves.toBe('page');
    await expect(tab.evaluate(() => sessionStorage.getItem('zelvo_sso_probed'))).resolves.toBe('1');
  });

  it('stays signed in across a reload without leaving the page', async () => {
    const visited: string[] = [];
    tab.on('framenavigated', (frame) => {
      if (frame === tab.mainFrame()) visited.push(frame.url());
    });
    await tab.reload();
    await tab.getByText(MEMBER.name).waitFor();
    expect(visited).toEqual([`${setting.clientUrl}/library?view=grid`]);
  });

  it('sends a member who is not an admin from /users-roles to the start page', async () => {
    const entriesBefore = await tab.evaluate(() => history.length);
    await tab.goto(`${setting.clientUrl}/users-roles`);
    await tab.waitForURL(`${setting.clientUrl}/`);
    await tab.getByText(MEMBER.name).waitFor();
    await expect(tab.getByRole('link', { name: 'Users & Roles' }).count()).resolves.toBe(0);
    // The visit added one entry; the redirect replaced it rather than adding another.
    await expect(tab.evaluate(() => history.length)).resolves.toBe(entriesBefore + 1);
  });

  it('ignores a link that carries someone else’s token', async () => {
    const mine = await tab.evaluate(() => localStorage.getItem('zelvo_token'));
    const other = await setting.newTab();
    await other.goto(`${setting.clientUrl}/?token=someone-elses-token`);
    await other.getByText(MEMBER.name).waitFor();
    expect(other.url()).toBe(`${setting.clientUrl}/`);
    await expect(other.evaluate(() => localStorage.getItem('zelvo_token'))).resolves.toBe(mine);
    await other.close();
  });
});
