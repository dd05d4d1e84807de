import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seriousAccessibilityViolations, startWebSetting, type WebSetting } from './harness';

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
    await tab.waitForURL((url) => url.href.startsWith(`${setting.webAppUrl}/login?return=`));
    await tab.getByLabel('Email').fill(MEMBER.email);
    await tab.getByRole('button', { name: 'Send code' }).click();
    await tab.getByLabel('Sign-in code').fill(await setting.signInCode(MEMBER.email));
    await tab.getByRole('button', { name: 'Sign in' }).click();
    await tab.getByText(MEMBER.name, { exact: true }).waitFor();
    expect(tab.url()).toBe(`${setting.clientUrl}/`);
    // Only the web application's session stays, for the silent sign-in of the next tab. The
    // client is stopped first (a plain file of its origin in the tab): a signed-out client would
    // go to the sign-in page, and opening that page ends the web session.
    await tab.goto(`${setting.clientUrl}/sw.js`);
    await tab.evaluate(() => localStorage.clear());
    await tab.close();
  });

  it('shows the web application’s pages in the product’s look, readable to everyone', async () => {
    // Its own context: the pages' policy allows no script, and the accessibility check is one.
    const context = await setting.browser.newContext({ bypassCSP: true });
    try {
      const page = await context.newPage();
      for (const route of ['/login', '/register']) {
        await page.goto(`${setting.webAppUrl}${route}`);
        await expect(page.locator('main svg.logo').isVisible()).resolves.toBe(true);
        await expect(page.evaluate(() => getComputedStyle(document.body).backgroundImage)).resolves.toContain('linear-gradient');
        await expect(seriousAccessibilityViolations(page)).resolves.toEqual([]);
      }
    } finally {
      await context.close();
    }
  });

  it('comes back signed in from the silent sign-in with a clean address bar', async () => {
    tab = await setting.newTab();
    await tab.goto(`${setting.clientUrl}/library?view=grid`);
    await tab.getByText(MEMBER.name, { exact: true }).waitFor();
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
    await tab.getByText(MEMBER.name, { exact: true }).waitFor();
    expect(visited).toEqual([`${setting.clientUrl}/library?view=grid`]);
  });

  it('sends a member who is not an admin from /users-roles to the start page', async () => {
    const entriesBefore = await tab.evaluate(() => history.length);
    await tab.goto(`${setting.clientUrl}/users-roles`);
    await tab.waitForURL(`${setting.clientUrl}/`);
    await tab.getByText(MEMBER.name, { exact: true }).waitFor();
    await expect(tab.getByRole('link', { name: 'Users & Roles' }).count()).resolves.toBe(0);
    // The visit added one entry; the redirect replaced it rather than adding another.
    await expect(tab.evaluate(() => history.length)).resolves.toBe(entriesBefore + 1);
  });

  it('ignores a link that carries someone else’s token', async () => {
    const mine = await tab.evaluate(() => localStorage.getItem('zelvo_token'));
    const other = await setting.newTab();
    await other.goto(`${setting.clientUrl}/?token=someone-elses-token`);
    await other.getByText(MEMBER.name, { exact: true }).waitFor();
    expect(other.url()).toBe(`${setting.clientUrl}/`);
    await expect(other.evaluate(() => localStorage.getItem('zelvo_token'))).resolves.toBe(mine);
    await other.close();
  });
});
