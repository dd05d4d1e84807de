// Opening the seeded two-page PDF in the chat's document viewer, beside
// opening the same file in Chromium's own PDF viewer, in one run on one
// machine. For each, five openings one after another:
//
//   - time to the first page drawn: from the click on the file (ours; the
//     viewer's code, the preview download, the document and the drawing) or
//     from the navigation to the file (Chromium's viewer, up to its
//     document-loaded signal);
//   - memory before the first opening and after each closing: the page's JS
//     heap after a forced collection (ours), and the proportional set size of
//     the whole browser (every process), each browser started for its side.
//
// The chat page runs as in the desktop panel (a stand-in host object opens
// the panel at once), built against a local chat server with the seeded data.
//
//   npm run document-viewer -w bench [-- --openings 5]
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { parseArgs } from 'node:util';
import { chromium, type CDPSession, type Page } from 'playwright-core';
import { hostStandIn, signIn } from './chatPanel.mts';
import { servedClient } from './servedClient.mts';

const { values } = parseArgs({ options: { openings: { type: 'string', default: '5' } } });
const OPENINGS = Number(values.openings);
const PDF_NAME = 'Q3 Roadmap.pdf';

const launch = () => chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });

/** A browser's memory: the proportional set size of its process and all its descendants, in MB. */
function browserPssMb(root: number): number {
  const children = new Map<number, number[]>();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // the process ended meanwhile
    }
  }
  let kb = 0;
  const visit = (pid: number) => {
    try {
      kb += Number(/^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone
    }
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return kb / 1024;
}

/** The newest Chromium browser process started by this benchmark. */
function newestBrowserPid(): number {
  let newest = { pid: 0, start: -1 };
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (!cmdline.includes('--remote-debugging-pipe') || cmdline.includes('--type=') || Number(fields[1]) !== process.pid) continue;
      const start = Number(fields[19]);
      if (start > newest.start) newest = { pid: Number(entry), start };
    } catch {
      // gone
    }
  }
  return newest.pid;
}

async function heapMb(cdp: CDPSession): Promise<number> {
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  return (metrics.find((metric) => metric.name === 'JSHeapUsedSize')?.value ?? 0) / 1048576;
}

interface Side {
  firstPageMs: number[];
  memoryMb: number[];
  heapMb: number[];
}

async function ourViewer(origin: string, token: string, channelId: string): Promise<Side> {
  const browser = await launch();
  const pid = newestBrowserPid();
  try {
    const context = await browser.newContext({ viewport: { width: 420, height: 720 } });
    const page: Page = await context.newPage();
    await page.addInitScript(hostStandIn(token));
    await page.goto(`${origin}/?channel=${encodeURIComponent(channelId)}`);
    const file = page.getByRole('button', { name: new RegExp(`^${PDF_NAME.replace('.', '\\.')}`) });
    await file.waitFor({ timeout: 60_000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.waitForTimeout(1000);
    const side: Side = { firstPageMs: [], memoryMb: [browserPssMb(pid)], heapMb: [await heapMb(cdp)] };
    for (let opening = 0; opening < OPENINGS; opening += 1) {
      // The first page's canvas is put in place once it is drawn.
      const started = Date.now();
      await file.click();
      await page.waitForFunction(() => document.querySelector('dialog canvas[aria-label="Page 1 of 2"]') !== null, undefined, { polling: 'raf', timeout: 60_000 });
      const elapsed = Date.now() - started;
      side.firstPageMs.push(elapsed);
      await page.keyboard.press('Escape');
      await page.locator('dialog').waitFor({ state: 'detached' });
      await page.waitForTimeout(300);
      side.heapMb.push(await heapMb(cdp));
      side.memoryMb.push(browserPssMb(pid));
    }
    return side;
  } finally {
    await browser.close();
  }
}

async function chromiumViewer(fileUrl: string): Promise<Side> {
  const browser = await launch();
  const pid = newestBrowserPid();
  try {
    const context = await browser.newContext({ viewport: { width: 420, height: 720 } });
    const blank = await context.newPage();
    await blank.goto('about:blank');
    const side: Side = { firstPageMs: [], memoryMb: [browserPssMb(pid)], heapMb: [] };
    for (let opening = 0; opening < OPENINGS; opening += 1) {
      const page = await context.newPage();
      const started = Date.now();
      await page.goto(fileUrl);
      const viewer = await waitForViewerFrame(page);
      // The viewer's own signal that the document has loaded and is shown, polled from here.
      let loadedAt = 0;
      for (let tries = 0; loadedAt === 0; tries += 1) {
        if (tries > 6000) throw new Error("Chromium's PDF viewer did not load the document");
        const progress = await viewer.evaluate(() => (window as unknown as { viewer?: { loadProgress_?: number } }).viewer?.loadProgress_);
        if (progress === 100) loadedAt = Date.now();
        else await new Promise((resolve) => setTimeout(resolve, 5));
      }
      side.firstPageMs.push(loadedAt - started);
      await page.close();
      await blank.waitForTimeout(300);
      side.memoryMb.push(browserPssMb(pid));
    }
    return side;
  } finally {
    await browser.close();
  }
}

async function waitForViewerFrame(page: Page) {
  for (let tries = 0; tries < 600; tries += 1) {
    const frame = page.frames().find((candidate) => candidate.url().startsWith('chrome-extension://'));
    if (frame !== undefined) return frame;
    await page.waitForTimeout(10);
  }
  throw new Error("Chromium's PDF viewer did not start");
}

const median = (numbers: number[]) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)]!;
const list = (numbers: number[], digits = 0) => numbers.map((value) => value.toFixed(digits)).join(', ');

async function main(): Promise<void> {
  const { server, close } = await servedClient('viewer');
  try {
    const priya = await signIn(server, 'priya@lumen.example');
    const { token } = priya;
    const call = <T,>(method: string, route: string) => priya.call<T>(method, route, method === 'POST' ? {} : undefined);
    for (const tour of ['team-chat', 'chat-page']) await call('POST', `/auth/me/tours/${tour}/complete`);
    const channels = await call<{ id: string; name: string | null }[]>('GET', '/api/chat/channels');
    const general = channels.find((channel) => channel.name === 'General')!;
    const messages = await call<{ attachments: { fileName: string; fileUrl: string }[] }[]>('GET', `/api/chat/channels/${general.id}/messages`);
    const fileUrl = messages.flatMap((message) => message.attachments).find((attachment) => attachment.fileName === PDF_NAME)!.fileUrl;

    // The chat server hands files out as downloads; Chromium shows the same bytes served inline.
    const bytes = Buffer.from(await (await fetch(fileUrl)).arrayBuffer());
    const inline = http.createServer((_, response) => {
      response.writeHead(200, { 'content-type': 'application/pdf', 'content-length': bytes.length });
      response.end(bytes);
    });
    await new Promise<void>((resolve) => inline.listen(0, 'localhost', resolve));
    const inlineUrl = `http://localhost:${(inline.address() as AddressInfo).port}/${encodeURIComponent(PDF_NAME)}`;

    console.log(`Opening ${PDF_NAME} ${OPENINGS} times in each viewer…`);
    const ours = await ourViewer(server.url, token, general.id);
    const theirs = await chromiumViewer(inlineUrl).finally(() => inline.close());

    const rows: [string, string, string][] = [
      ['first page, first opening (ms)', ours.firstPageMs[0]!.toFixed(0), theirs.firstPageMs[0]!.toFixed(0)],
      ['first page, later openings, median (ms)', median(ours.firstPageMs.slice(1)).toFixed(0), median(theirs.firstPageMs.slice(1)).toFixed(0)],
      ['first page, every opening (ms)', list(ours.firstPageMs), list(theirs.firstPageMs)],
      ['browser memory before, after each closing (PSS MB)', list(ours.memoryMb), list(theirs.memoryMb)],
      ['growth after the first closing (PSS MB)', (ours.memoryMb.at(-1)! - ours.memoryMb[1]!).toFixed(0), (theirs.memoryMb.at(-1)! - theirs.memoryMb[1]!).toFixed(0)],
      ['page JS heap before, after each closing (MB)', list(ours.heapMb, 1), '—'],
    ];
    console.log(`\n${PDF_NAME} (the seeded two-page PDF), ${OPENINGS} openings\n`);
    console.log("| | document viewer (chat page) | Chromium's PDF viewer (reference) |\n|---|---|---|");
    for (const [label, a, b] of rows) console.log(`| ${label} | ${a} | ${b} |`);
  } finally {
    await close();
  }
}

await main();
