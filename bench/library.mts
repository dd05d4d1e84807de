// The Library page with a large Library, in Chromium against the local chat
// server, with the client on its desktop-panel code paths. The user has
// 2,000 files in the Library (uploaded for the benchmark). Three steps:
//
//   first page: the page opened until its first cards show;
//   search:     a file name typed at 8 keys a second, until the one match shows;
//   paging:     the search cleared, then "Load more" until the Library's end.
//
// Figures: long tasks over 50 ms, the longest, main-thread busy time, DOM
// nodes, and the Library requests made, each beside the bound the page's rules
// set (one request per settled search, the debounce's 300 ms after the last
// key; one request per page of the server's 30 items).
//
//   npm run library -w bench [-- --items 2000]
import { parseArgs } from 'node:util';
import { chromium, type Browser, type CDPSession, type Page } from 'playwright-core';
import { LIBRARY_PAGE_SIZE } from '../devserver/src/chat/attachments.ts';
import type { DevServer } from '../devserver/src/server.ts';
import { hostStandIn, signIn, type Peer } from './chatPanel.mts';
import { servedClient } from './servedClient.mts';
import { longTaskRecorder, measureStep, type PageStep } from './pageSteps.mts';

const { values } = parseArgs({ options: { items: { type: 'string', default: '2000' } } });
const ITEMS = Number(values.items);
const SETTLE_MS = 300;
/** Uploads in flight while the Library is filled. */
const BATCH = 8;

interface Step extends PageStep {
  bound: string;
}

async function seed(peer: Peer, server: DevServer): Promise<void> {
  for (let done = 0; done < ITEMS; done += BATCH) {
    await Promise.all(
      Array.from({ length: Math.min(BATCH, ITEMS - done) }, async (_, index) => {
        const n = done + index + 1;
        const form = new FormData();
        form.append('file', new Blob([`File ${n}`], { type: 'text/plain' }), `bench-file-${String(n).padStart(5, '0')}.txt`);
        const answer = await fetch(`${server.url}/api/chat/library/upload`, { method: 'POST', headers: { authorization: `Bearer ${peer.token}` }, body: form });
        if (!answer.ok) throw new Error(`upload ${n}: ${answer.status}`);
      }),
    );
  }
}

/** Asks the page every 10 ms until `test` holds, at most a minute. */
async function until<A>(page: Page, test: (arg: A) => boolean, arg: A): Promise<void> {
  const deadline = Date.now() + 60_000;
  while (!(await page.evaluate(test, arg))) {
    if (Date.now() > deadline) throw new Error('the page never reached the state waited for');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function measure(page: Page, cdp: CDPSession, requests: () => number, bound: string, act: () => Promise<void>): Promise<Step> {
  return { ...(await measureStep(page, cdp, requests, act)), bound };
}

async function main(): Promise<void> {
  const { server, close } = await servedClient('library');
  let browser: Browser | undefined;
  try {
    const reader = await signIn(server, 'priya@lumen.example');
    for (const tour of ['team-chat', 'chat-page']) await reader.call('POST', `/auth/me/tours/${tour}/complete`, {});
    console.log(`Uploading ${ITEMS} files into the Library…`);
    await seed(reader, server);

    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
    const context = await browser.newContext({ viewport: { width: 420, height: 720 } });
    const page = await context.newPage();
    await page.addInitScript(hostStandIn(reader.token));
    await page.addInitScript(longTaskRecorder);
    let libraryRequests = 0;
    page.on('request', (request) => {
      if (request.method() === 'GET' && new URL(request.url()).pathname === '/api/chat/library') libraryRequests += 1;
    });
    await page.goto(`${server.url}/`);
    await page.locator('text=Show archived groups').waitFor({ timeout: 60_000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const cards = page.locator('ul[aria-label="Library items"] > li');

    const first = await measure(page, cdp, () => libraryRequests, '1', async () => {
      await page.getByRole('link', { name: 'Library' }).click();
      await cards.first().waitFor();
    });

    const wanted = `bench-file-${String(Math.ceil(ITEMS / 2)).padStart(5, '0')}`;
    const search = await measure(page, cdp, () => libraryRequests, `1 (${SETTLE_MS} ms after the last key)`, async () => {
      await page.getByRole('searchbox', { name: 'Search by file name' }).pressSequentially(wanted, { delay: 125 });
      await until(
        page,
        (name) => {
          const shown = [...document.querySelectorAll('ul[aria-label="Library items"] > li')];
          return shown.length === 1 && (shown[0]!.textContent ?? '').includes(name);
        },
        wanted,
      );
    });

    const paging = await measure(page, cdp, () => libraryRequests, '', async () => {
      await page.getByRole('searchbox', { name: 'Search by file name' }).fill('');
      await until(page, (size) => document.querySelectorAll('ul[aria-label="Library items"] > li').length >= size, LIBRARY_PAGE_SIZE);
      const more = page.getByRole('button', { name: 'Load more' });
      while ((await more.count()) > 0) {
        const shown = await cards.count();
        await more.click();
        await until(page, (before) => document.querySelectorAll('ul[aria-label="Library items"] > li').length > before, shown);
      }
    });
    const shown = await cards.count();
    const pages = Math.ceil(shown / LIBRARY_PAGE_SIZE);
    paging.bound = `${pages} (the first page and ${pages - 1} more)`;

    const steps: [string, Step][] = [
      ['first page shown', first],
      [`search "${wanted}" answered`, search],
      [`paged to the end (${shown} cards)`, paging],
    ];
    console.log(`\nThe Library page with ${ITEMS} items (panel, 420 × 720)\n`);
    console.log('| step | time (ms) | long tasks over 50 ms | longest (ms) | main-thread busy (ms) | DOM nodes after | Library requests | bound |\n|---|---|---|---|---|---|---|---|');
    for (const [label, step] of steps) {
      console.log(`| ${label} | ${step.ms.toFixed(0)} | ${step.longTasks} | ${step.longestMs.toFixed(0)} | ${step.busyMs.toFixed(0)} | ${step.nodes} | ${step.requests} | ${step.bound} |`);
    }
  } finally {
    await browser?.close();
    await close();
  }
}

await main();
