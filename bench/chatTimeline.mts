// The chat page under a busy conversation and a long one, in Chromium against
// the local chat server, with the client running its desktop-panel code paths
// (the panel open). Two scenarios:
//
//   live:   a conversation receiving 20 messages a second for 60 seconds;
//   scroll: a conversation of 5,000 messages scrolled from its end to its start.
//
// Figures: long tasks over 50 ms, main-thread busy time, the page's memory
// before and after, mounted message rows, and (live) the conversation-list
// requests made beside what the rules allow. The reference is the same page
// built with the timeline mounting every message (a plain list,
// bench/reference/plainMessageWindow.ts), measured in the same run.
//
//   npm run chat-timeline -w bench [-- --rate 20 --seconds 60 --long 5000]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { chromium, type Browser, type CDPSession, type Page } from 'playwright-core';
import { build, type Plugin } from 'vite';
import { createServer, type DevServer } from '../devserver/src/server.ts';
import { hostStandIn, signIn, type Peer } from './chatPanel.mts';
import { longTaskRecorder } from './pageSteps.mts';

const repo = path.resolve(import.meta.dirname, '..');
const { values } = parseArgs({ options: { rate: { type: 'string', default: '20' }, seconds: { type: 'string', default: '60' }, long: { type: 'string', default: '5000' } } });
const RATE = Number(values.rate);
const SECONDS = Number(values.seconds);
const LONG = Number(values.long);

/** The documents for this server, with the timeline's window or (reference) a plain list. */
async function buildDocuments(apiOrigin: string, outDir: string, plainList: boolean): Promise<void> {
  const swap: Plugin = {
    name: 'plain-timeline',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (!plainList || !source.endsWith('/messageWindow')) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      return resolved?.id.endsWith(path.join('client', 'chat', 'timeline', 'messageWindow.ts')) ? path.join(repo, 'bench/reference/plainMessageWindow.ts') : null;
    },
  };
  process.env.ZELVO_API_ORIGIN = apiOrigin;
  await build({ configFile: path.join(repo, 'documents/vite.config.ts'), logLevel: 'warn', plugins: [swap], build: { outDir, emptyOutDir: true } });
}

interface Reading {
  busyMs: number;
  heapMb: number;
  nodes: number;
}

async function read(cdp: CDPSession): Promise<Reading> {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name: string) => metrics.find((metric) => metric.name === name)?.value ?? 0;
  return { busyMs: value('TaskDuration') * 1000, heapMb: value('JSHeapUsedSize') / 1048576, nodes: value('Nodes') };
}

interface Figures {
  longTasks: number;
  longestMs: number;
  busyMs: number;
  heapBeforeMb: number;
  heapAfterMb: number;
  nodesAfter: number;
  rows: number;
  extra: Record<string, number | string>;
}

async function openChat(browser: Browser, origin: string, token: string, conversation: string): Promise<{ page: Page; cdp: CDPSession; listRequests: () => number }> {
  const context = await browser.newContext({ viewport: { width: 420, height: 720 } });
  const page = await context.newPage();
  await page.addInitScript(hostStandIn(token));
  await page.addInitScript(longTaskRecorder);
  let lists = 0;
  page.on('request', (request) => {
    if (request.method() === 'GET' && new URL(request.url()).pathname === '/api/chat/channels') lists += 1;
  });
  await page.goto(`${origin}/?channel=${encodeURIComponent(conversation)}`);
  await page.locator('ol[aria-label="Messages"] li, p:text("No messages yet — say hello!")').first().waitFor({ timeout: 60_000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  return { page, cdp, listRequests: () => lists };
}

const longTasks = (page: Page) => page.evaluate(() => (window as unknown as { __longTasks: number[] }).__longTasks.splice(0));
const mountedRows = (page: Page) => page.evaluate(() => document.querySelectorAll('[data-message-id]').length);

/** The figures of a scenario that started at `before`, read now. */
async function figuresSince(page: Page, cdp: CDPSession, before: Reading, extra: Figures['extra']): Promise<Figures> {
  const after = await read(cdp);
  const tasks = await longTasks(page);
  return {
    longTasks: tasks.length,
    longestMs: Math.max(0, ...tasks),
    busyMs: after.busyMs - before.busyMs,
    heapBeforeMb: before.heapMb,
    heapAfterMb: after.heapMb,
    nodesAfter: after.nodes,
    rows: await mountedRows(page),
    extra,
  };
}

async function liveScenario(browser: Browser, origin: string, reader: Peer, writer: Peer, conversation: string): Promise<Figures> {
  const { page, cdp, listRequests } = await openChat(browser, origin, reader.token, conversation);
  await page.waitForTimeout(1000);
  await longTasks(page);
  const before = await read(cdp);
  const listsBefore = listRequests();
  const total = RATE * SECONDS;
  const started = Date.now();
  const sends: Promise<unknown>[] = [];
  for (let index = 0; index < total; index += 1) {
    const due = started + (index * 1000) / RATE;
    const wait = due - Date.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    sends.push(writer.call('POST', `/api/chat/channels/${conversation}/messages`, { body: `Live message ${index + 1} of ${total}` }));
  }
  await Promise.all(sends);
  await page.locator(`text=Live message ${total} of ${total}`).waitFor({ timeout: 60_000 });
  await page.waitForTimeout(1000);
  const made = listRequests() - listsBefore;
  // One reload of the page's list per message, and the unread counter's at most once per 250 ms of quiet.
  const figures = await figuresSince(page, cdp, before, { 'list + unread requests': made, 'allowed by the rules': `${total} + ${Math.ceil((SECONDS * 1000) / 250)}` });
  await page.context().close();
  return figures;
}

async function scrollScenario(browser: Browser, origin: string, reader: Peer, conversation: string, oldestId: string): Promise<Figures> {
  const { page, cdp } = await openChat(browser, origin, reader.token, conversation);
  await page.waitForTimeout(1000);
  await longTasks(page);
  const before = await read(cdp);
  const started = Date.now();
  // Flick upwards like a reader, until the oldest message is on the screen.
  for (;;) {
    const reached = await page.evaluate((oldest) => {
      const scroller = document.querySelector('ol[aria-label="Messages"]')!.parentElement!;
      scroller.scrollBy(0, -1500);
      const first = document.querySelector(`[data-message-id="${oldest}"]`);
      return first !== null && scroller.scrollTop === 0;
    }, oldestId);
    if (reached) break;
    if (Date.now() - started > 600_000) throw new Error('the start of the conversation was not reached in 10 minutes');
    await page.waitForTimeout(50);
  }
  const seconds = (Date.now() - started) / 1000;
  const figures = await figuresSince(page, cdp, before, { 'seconds to reach the start': seconds.toFixed(1) });
  await page.context().close();
  return figures;
}

function table(title: string, windowed: Figures, plain: Figures): void {
  const rows: [string, (f: Figures) => string][] = [
    ['long tasks over 50 ms', (f) => String(f.longTasks)],
    ['longest task (ms)', (f) => f.longestMs.toFixed(0)],
    ['main-thread busy (ms)', (f) => f.busyMs.toFixed(0)],
    ['JS heap before (MB)', (f) => f.heapBeforeMb.toFixed(1)],
    ['JS heap after (MB)', (f) => f.heapAfterMb.toFixed(1)],
    ['DOM nodes after', (f) => String(f.nodesAfter)],
    ['message rows mounted after', (f) => String(f.rows)],
    ...Object.keys(windowed.extra).map((key): [string, (f: Figures) => string] => [key, (f) => String(f.extra[key])]),
  ];
  console.log(`\n${title}\n`);
  console.log('| | chat page | plain list (reference) |\n|---|---|---|');
  for (const [label, cell] of rows) console.log(`| ${label} | ${cell(windowed)} | ${cell(plain)} |`);
}

async function main(): Promise<void> {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-bench-chat-'));
  const windowedDir = path.join(work, 'windowed');
  const plainDir = path.join(work, 'plain');
  const servers: DevServer[] = [];
  let browser: Browser | undefined;
  try {
    // Two servers on their own ports, each serving one build of the documents.
    const start = async (clientDir: string) => {
      const server = createServer({ dataDir: path.join(clientDir, '..', `data-${path.basename(clientDir)}`), port: 0, host: 'localhost', testMode: true, libreOffice: null, clientDir, log: () => undefined, postingRate: null });
      await server.listen();
      servers.push(server);
      return server;
    };
    const windowedServer = await start(windowedDir);
    const plainServer = await start(plainDir);
    await buildDocuments(windowedServer.url, windowedDir, false);
    await buildDocuments(plainServer.url, plainDir, true);
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu', '--enable-precise-memory-info'] });

    const prepare = async (server: DevServer) => {
      const reader = await signIn(server, 'priya@lumen.example');
      const writer = await signIn(server, 'hana@lumen.example');
      for (const tour of ['team-chat', 'chat-page']) await reader.call('POST', `/auth/me/tours/${tour}/complete`, {});
      const group = await writer.call<{ id: string }>('POST', '/api/chat/channels', { type: 'GROUP', name: 'Bench live', memberIds: [reader.id] });
      const long = await writer.call<{ id: string }>('POST', '/api/chat/channels', { type: 'GROUP', name: 'Bench long', memberIds: [reader.id] });
      let oldestId = '';
      for (let sent = 0; sent < LONG; sent += 25) {
        const batch = await Promise.all(
          Array.from({ length: Math.min(25, LONG - sent) }, (_, index) =>
            writer.call<{ id: string }>('POST', `/api/chat/channels/${long.id}/messages`, { body: `History ${sent + index + 1}: ${'lorem ipsum '.repeat(1 + ((sent + index) % 6))}` }),
          ),
        );
        if (sent === 0) oldestId = batch[0]!.id;
      }
      return { reader, writer, group: group.id, long: long.id, oldestId };
    };
    console.log(`Preparing two servers with a ${LONG}-message conversation each…`);
    const [windowedData, plainData] = [await prepare(windowedServer), await prepare(plainServer)];

    console.log(`Live: ${RATE} messages a second for ${SECONDS} s…`);
    const liveWindowed = await liveScenario(browser, windowedServer.url, windowedData.reader, windowedData.writer, windowedData.group);
    const livePlain = await liveScenario(browser, plainServer.url, plainData.reader, plainData.writer, plainData.group);
    table(`A conversation receiving ${RATE} messages a second for ${SECONDS} s, panel open`, liveWindowed, livePlain);

    console.log(`\nScroll: ${LONG} messages from the end to the start…`);
    const scrollWindowed = await scrollScenario(browser, windowedServer.url, windowedData.reader, windowedData.long, windowedData.oldestId);
    const scrollPlain = await scrollScenario(browser, plainServer.url, plainData.reader, plainData.long, plainData.oldestId);
    table(`A conversation of ${LONG} messages scrolled from its end to its start`, scrollWindowed, scrollPlain);
  } finally {
    await browser?.close();
    for (const server of servers) await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

await main();
