import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { REQUEST_WINDOW_MS } from '../src/auth/otp.js';
import { createServer } from '../src/server.js';
import { DANA, MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

// The Projects stand-in's page of a project, as a browser that was never signed in meets it: the
// desktop opens "Open in Projects" in the system browser, a browser tab on localhost goes to the
// Projects port.

let t: TestServer;
/** A server whose stand-ins have no ports of their own but the Projects one. */
let noWebPort: TestServer;
const clientDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-client-'));
let mob: string;
beforeAll(async () => {
  // A built client, so `/login` on the API port is the client's while the stand-in has its own port.
  fs.writeFileSync(path.join(clientDir, 'index.html'), '<!doctype html><title>client</title>');
  t = await startTestServer({ webPort: 0, projectsPort: 0, clientDir, requestLog: true });
  noWebPort = await startTestServer({ projectsPort: 0, clientDir });
  mob = projectId(t, 'MOB');
});
afterAll(async () => {
  await t.close();
  await noWebPort.close();
  fs.rmSync(clientDir, { recursive: true, force: true });
});

const projectId = (server: TestServer, key: string) =>
  (server.server.ctx.db.prepare('SELECT id FROM projects WHERE key = ?').get(key) as { id: string }).id;

const form = (fields: Record<string, string>): RequestInit => ({
  method: 'POST',
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  body: new URLSearchParams(fields).toString(),
});

/** A browser in miniature: follows redirects and keeps cookies by host name and name, shared by its ports as a browser's are. */
function newBrowser() {
  const cookies = new Map<string, Map<string, string>>();
  return {
    /** Every address it went through, the last one answered without a redirect. */
    async visit(address: string, init: RequestInit = {}) {
      const trail: string[] = [];
      let url = address;
      for (let hop = 0; hop < 10; hop++) {
        trail.push(url);
        const host = new URL(url).hostname;
        const jar = cookies.get(host) ?? new Map<string, string>();
        cookies.set(host, jar);
        const cookie = [...jar].map(([name, value]) => `${name}=${value}`).join('; ');
        const answer = await fetch(url, { ...init, redirect: 'manual', headers: { ...init.headers, cookie } });
        for (const set of answer.headers.getSetCookie()) {
          const [pair = ''] = set.split(';');
          const [name = '', value = ''] = pair.split('=');
          if (/max-age=0/i.test(set)) jar.delete(name);
          else jar.set(name, value);
        }
        const location = answer.headers.get('location');
        if (answer.status < 300 || answer.status >= 400 || !location) return { status: answer.status, url, trail, html: await answer.text() };
        url = new URL(location, url).toString();
        init = {};
      }
      throw new Error(`too many redirects: ${trail.join(' → ')}`);
    },
  };
}
type Browser = ReturnType<typeof newBrowser>;

/** The return address the sign-in page carries through its forms. */
const carriedReturn = (html: string) => /name="return" value="([^"]*)"/.exec(html)?.[1]?.replace(/&amp;/g, '&');

/** Signs in through the stand-in's forms on the sign-in page the browser is on; the visit ends where the sign-in returns to. */
async function signInOnPage(server: TestServer, browser: Browser, signInPage: { url: string; html: string }, email: string) {
  server.clock.advance(REQUEST_WINDOW_MS); // stay clear of the per-address code limit
  const { origin } = new URL(signInPage.url);
  const returnTo = carriedReturn(signInPage.html)!;
  await browser.visit(`${origin}/login/code`, form({ email, return: returnTo }));
  const code = (await server.call('GET', `/test/sign-in-code?email=${encodeURIComponent(email)}`)).body.code as string;
  return browser.visit(`${origin}/login/verify`, form({ email, code, return: returnTo }));
}

/** A browser signed in to the stand-in as `email`. */
async function signedInBrowser(server: TestServer, email: string) {
  const browser = newBrowser();
  await signInOnPage(server, browser, await browser.visit(`${server.server.webUrl}/login`), email);
  return browser;
}

const bases = {
  'the API port': (server: TestServer) => server.server.url,
  'the web application port': (server: TestServer) => server.server.webUrl,
  'the Projects port': (server: TestServer) => server.server.projectsUrl,
};

describe('a project page in a browser without a stand-in session', () => {
  it.each([
    ['the API port', 'has a port of its own', () => t, (s: TestServer) => s.server.webUrl],
    ['the web application port', 'has a port of its own', () => t, (s: TestServer) => s.server.webUrl],
    ['the Projects port', 'has a port of its own', () => t, (s: TestServer) => s.server.webUrl],
    ['the API port', 'is on the API port only', () => noWebPort, (s: TestServer) => s.server.url],
    ['the Projects port', 'is on the API port only', () => noWebPort, (s: TestServer) => s.server.url],
  ] as const)('on %s, while the web application stand-in %s, goes to its sign-in page with a return to the project', async (port, _while, which, signInOrigin) => {
    const server = which();
    const projectPage = `${bases[port](server)}/projects/${projectId(server, 'MOB')}`;
    const answer = await fetch(projectPage, { redirect: 'manual' });
    expect(answer.status).toBe(302);
    const signIn = new URL(answer.headers.get('location')!, projectPage);
    expect(`${signIn.origin}${signIn.pathname}`).toBe(`${signInOrigin(server)}/login`);
    // The return names a one-time state that this browser alone keeps, in a cookie of the project page.
    const state = /^zelvo_projects_sign_in=([\w-]{32}); HttpOnly; SameSite=Lax; Path=\/projects;/.exec(answer.headers.get('set-cookie') ?? '')?.[1];
    expect(signIn.searchParams.get('return')).toBe(`${projectPage}?projects_state=${state}`);

    // The stand-in's sign-in page itself (not the client's route), carrying that return through its forms.
    const html = await (await fetch(signIn)).text();
    expect(html).toContain('<h1>Sign in to Zelvo</h1>');
    expect(carriedReturn(html)).toBe(`${projectPage}?projects_state=${state}`);
  });
});

describe('signing in from a project page', () => {
  it.each([
    ['the API port', 'has a port of its own', () => t],
    ['the web application port', 'has a port of its own', () => t],
    ['the Projects port', 'has a port of its own', () => t],
    ['the Projects port', 'is on the API port only', () => noWebPort],
  ] as const)('on %s, while the web application stand-in %s, ends on the project with its board and task lists', async (port, _while, which) => {
    const server = which();
    const projectPage = `${bases[port](server)}/projects/${projectId(server, 'MOB')}`;
    const browser = newBrowser();
    const signInPage = await browser.visit(projectPage);
    const { status, url, html } = await signInOnPage(server, browser, signInPage, PRIYA);

    expect([status, url]).toEqual([200, projectPage]);
    expect(html).toContain('<h1>MOB · Mobile App</h1>');
    expect(html).toContain('Board <b>Mobile App</b>');
    for (const list of ['Sprint 6 <small>Completed</small>', 'Sprint 7 <small>Active</small>', 'Sprint 8 <small>Planned</small>', 'Backlog']) {
      expect(html).toContain(`<h2>${list}`);
    }
    expect(html).toContain('<span class="ticket">MOB-2</span> Sign-in screen redesign<span class="status">In progress</span>');
    expect(html).toContain('<span class="ticket">MOB-9</span> Tablet layout<span class="status">Backlog</span>');
    // Each task under its own list: the active sprint's tasks come before the next sprint's heading.
    expect(html.indexOf('Offline message queue')).toBeGreaterThan(html.indexOf('<h2>Sprint 7'));
    expect(html.indexOf('Offline message queue')).toBeLessThan(html.indexOf('<h2>Sprint 8'));
  });

  it('carries no token in any address on the way, and ends on the project’s own address', async () => {
    const browser = newBrowser();
    const projectPage = `${t.server.projectsUrl}/projects/${mob}`;
    const { trail } = await signInOnPage(t, browser, await browser.visit(projectPage), PRIYA);
    expect(trail.at(-1)).toBe(projectPage);
    expect(trail.filter((address) => new URL(address).searchParams.has('token'))).toEqual([]);
  });

  it('from a page whose host name the sign-in cookie does not reach, comes back signed in through a one-time code', async () => {
    const elsewhere = await startTestServer({ host: '127.0.0.1', webPort: 0, clientDir });
    try {
      const projectPage = `${elsewhere.server.url}/projects/${projectId(elsewhere, 'MOB')}`;
      const browser = newBrowser();
      const signInPage = await browser.visit(projectPage);
      expect(new URL(signInPage.url).hostname).toBe('localhost');
      const { status, url, html, trail } = await signInOnPage(elsewhere, browser, signInPage, PRIYA);
      expect([status, url]).toEqual([200, projectPage]);
      expect(html).toContain('<h1>MOB · Mobile App</h1>');
      const handedBack = new URL(trail.find((address) => address.includes('code='))!);
      expect([...handedBack.searchParams.keys()].sort()).toEqual(['code', 'projects_state']);

      // The code is spent: the same address in another browser, or again in this one, signs nobody in.
      const replay = await newBrowser().visit(handedBack.toString());
      expect(replay.html).toContain('<h1>Sign in to Zelvo</h1>');
    } finally {
      await elsewhere.close();
    }
  });

  it.each([
    ['a valid token of someone else’s account', async () => `token=${await t.signIn(PRIYA)}`],
    ['a forged token', async () => 'token=forged.token.here'],
    [
      'the code and state handed back to another browser’s sign-in',
      async () => {
        // Another company's user signs in from a project page and keeps the address the sign-in sends them back to.
        const other = newBrowser();
        const signInPage = await other.visit(`${t.server.projectsUrl}/projects/${mob}`);
        const returnTo = carriedReturn(signInPage.html)!;
        const { origin } = new URL(signInPage.url);
        t.clock.advance(REQUEST_WINDOW_MS);
        await fetch(`${origin}/login/code`, form({ email: DANA, return: returnTo }));
        const code = (await t.call('GET', `/test/sign-in-code?email=${encodeURIComponent(DANA)}`)).body.code as string;
        const answer = await fetch(`${origin}/login/verify`, { ...form({ email: DANA, code, return: returnTo }), redirect: 'manual' });
        const handedBack = new URL(answer.headers.get('location')!);
        expect([...handedBack.searchParams.keys()].sort()).toEqual(['code', 'projects_state']);
        return handedBack.search.slice(1);
      },
    ],
  ])('a link with %s signs no browser in', async (_label, query) => {
    const projectPage = `${t.server.projectsUrl}/projects/${mob}`;
    const { trail, html } = await newBrowser().visit(`${projectPage}?${await query()}`);
    expect(trail[1]).toBe(projectPage);
    expect(html).toContain('<h1>Sign in to Zelvo</h1>');
  });

  it('does not follow a return address to a foreign origin', async () => {
    const browser = newBrowser();
    const signInPage = await browser.visit(`${t.server.webUrl}/login?return=${encodeURIComponent(`https://evil.example/projects/${mob}`)}`);
    const { url } = await signInOnPage(t, browser, signInPage, PRIYA);
    expect(new URL(url).origin).toBe(t.server.webUrl);
  });
});

describe('a project page for a signed-in member', () => {
  it.each([
    ['another company’s project', DANA, () => mob],
    ['an unknown project', PRIYA, () => 'no-such-project'],
  ])('of %s says it doesn’t exist, without sending the browser round to sign in again', async (_label, email, id) => {
    const browser = await signedInBrowser(t, email);
    const { status, trail, html } = await browser.visit(`${t.server.projectsUrl}/projects/${id()}`);
    expect([status, trail.length]).toEqual([404, 1]);
    expect(html).toContain('This project doesn’t exist or belongs to another company.');
    expect(html).not.toContain('MOB');
  });

  it('says when no board is connected, and escapes what members wrote', async () => {
    const board = (t.server.ctx.db.prepare('SELECT board_id FROM projects WHERE id = ?').get(mob) as { board_id: string }).board_id;
    const title = '<img src=x onerror=alert(1)> & "quotes"';
    expect((await t.call('POST', `/api/scrum/boards/${board}/items`, { token: await t.signIn(MARCUS), body: { title } })).status).toBe(201);
    const browser = await signedInBrowser(t, PRIYA);

    const mobPage = (await browser.visit(`${t.server.projectsUrl}/projects/${mob}`)).html;
    expect(mobPage).toContain('&lt;img src=x onerror=alert(1)&gt; &amp; &quot;quotes&quot;');
    expect(mobPage).not.toContain('<img');
    const web = await browser.visit(`${t.server.projectsUrl}/projects/${projectId(t, 'WEB')}`);
    expect([web.status, web.html]).toEqual([200, expect.stringContaining('No board is connected to this project yet.')]);
  });
});

describe('the Projects port', () => {
  it.each([
    ['taken while it is the default', 'starts without it', true],
    ['taken while it was asked for', 'fails', false],
  ])('%s: the server %s', async (_label, _outcome, optional) => {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-devserver-'));
    const logs: string[] = [];
    const taken = Number(new URL(t.server.projectsUrl).port);
    const server = createServer({ dataDir, port: 0, projectsPort: taken, projectsPortOptional: optional, libreOffice: null, log: (line) => logs.push(line) });
    try {
      if (optional) {
        await server.listen();
        expect(logs).toContainEqual(`Port ${taken} is in use, so the Projects stand-in is only on ${server.url}/projects/: the “Open in Projects” link of a browser tab will not open until that port is free.`);
        expect(() => server.projectsUrl).toThrow();
        expect((await fetch(`${server.url}/projects/some-project`, { redirect: 'manual' })).status).toBe(302);
      } else {
        await expect(server.listen()).rejects.toMatchObject({ code: 'EADDRINUSE' });
      }
    } finally {
      await server.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
  });

  it('has project pages only', async () => {
    const answer = await fetch(`${t.server.projectsUrl}/login`);
    expect([answer.status, await answer.text()]).toEqual([404, expect.stringContaining('The Projects stand-in has project pages only.')]);
  });
});
