// The Scrum Board page with a large board beside the same page with a small
// one, in Chromium against the local chat server, with the client on its
// desktop-panel code paths (the panel widened so the three columns stand side
// by side). The large board has 500 tasks over 5 sprints, the small one 50;
// each opens on its running sprint, a fifth of its tasks. Four steps a board:
//
//   board:  the page opened on the board until every card of the sprint shows;
//   drag:   the first To Do card dragged with the pointer over the top of Done;
//   drop:   the card let go there, until it shows in Done and the server has
//           every change of the move;
//   list:   the page opened again in the list layout until every row shows.
//
// Figures: time, long tasks over 50 ms, the longest, main-thread busy time,
// DOM nodes, and the Scrum requests made.
//
//   npm run scrum -w bench [-- --tasks 500 --reference 50]
import { parseArgs } from 'node:util';
import { chromium, type Browser, type CDPSession, type Page, type Request } from 'playwright-core';
import type { DevServer } from '../devserver/src/server.ts';
import { hostStandIn, signIn, type Peer } from './chatPanel.mts';
import { servedClient } from './servedClient.mts';
import { longTaskRecorder, measureStep, pageMetric, type PageStep } from './pageSteps.mts';

const { values } = parseArgs({ options: { tasks: { type: 'string', default: '500' }, reference: { type: 'string', default: '50' } } });
const SPRINTS = 5;
/** Sprints before it are completed, those after it planned; the board opens on it. */
const RUNNING = 2;
/** Task posts in flight while a board is filled. */
const BATCH = 8;
const CHAT_SHOWN = 'text=Show archived groups';
const DRAG_STEPS = 30;

interface SeededBoard {
  id: string;
  tasks: number;
  running: string;
  /** Tasks in the running sprint, the cards the board shows. */
  shown: number;
}

const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);

/** Task `n` of a sprint: four in ten to do, three in progress, three done, with the chips a real board has. */
function task(sprint: number, n: number, assignees: readonly (string | null)[]) {
  const tenth = n % 10;
  return {
    title: `Sprint ${sprint + 1} task ${n + 1}: tidy the settings screen copy`,
    status: tenth < 4 ? 'TODO' : tenth < 7 ? 'IN_PROGRESS' : 'DONE',
    priority: [null, 'LOW', 'MEDIUM', 'HIGH', 'URGENT'][n % 5],
    storyPoints: [null, 1, 2, 3, 5, 8][n % 6],
    dueDate: n % 3 === 0 ? null : day((n % 21) - 7),
    assigneeId: assignees[n % assignees.length],
  };
}

async function seedBoard(peer: Peer, name: string, tasks: number, assignees: readonly (string | null)[]): Promise<SeededBoard> {
  const board = await peer.call<{ id: string }>('POST', '/api/scrum/boards', { name });
  const sprints: string[] = [];
  for (let s = 0; s < SPRINTS; s++) {
    const sprint = await peer.call<{ id: string }>('POST', `/api/scrum/boards/${board.id}/sprints`, { name: `Sprint ${s + 1}` });
    if (s <= RUNNING) await peer.call('PATCH', `/api/scrum/sprints/${sprint.id}`, { status: s < RUNNING ? 'COMPLETED' : 'ACTIVE' });
    sprints.push(sprint.id);
  }
  const perSprint = Math.floor(tasks / SPRINTS);
  const bodies = sprints.flatMap((sprintId, s) => Array.from({ length: perSprint }, (_, n) => ({ ...task(s, n, assignees), sprintId })));
  for (let done = 0; done < bodies.length; done += BATCH) {
    await Promise.all(bodies.slice(done, done + BATCH).map((body) => peer.call('POST', `/api/scrum/boards/${board.id}/items`, body)));
  }
  return { id: board.id, tasks: bodies.length, running: sprints[RUNNING]!, shown: perSprint };
}

/**
 * A step's figures with the DOM nodes counted after a collection, since the
 * count keeps unmounted nodes until then; collected after the busy time is
 * read, so the collection is not counted as the page's work.
 */
async function measure(page: Page, cdp: CDPSession, requests: () => number, act: () => Promise<void>): Promise<PageStep> {
  const step = await measureStep(page, cdp, requests, act);
  await cdp.send('HeapProfiler.collectGarbage');
  return { ...step, nodes: await pageMetric(cdp, 'Nodes') };
}

/** Asks `test` every 10 ms until it holds, at most a minute. */
async function until(test: () => Promise<boolean>): Promise<void> {
  const deadline = Date.now() + 60_000;
  while (!(await test())) {
    if (Date.now() > deadline) throw new Error('the page never reached the state waited for');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const count = (page: Page, selector: string) => page.evaluate((each) => document.querySelectorAll(each).length, selector);

/** Resolves once the page has drawn a frame after the work queued so far. */
const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

/** Goes to an address inside the client as a link there would: the router follows the new history entry. */
async function visit(page: Page, address: string): Promise<void> {
  await page.evaluate((to) => {
    history.pushState(null, '', to);
    dispatchEvent(new PopStateEvent('popstate'));
  }, address);
}

/** Back on the chat page with the main thread quiet, so a step starts from the same place each time. */
async function backToChat(page: Page): Promise<void> {
  await visit(page, '/');
  await page.locator(CHAT_SHOWN).waitFor({ timeout: 60_000 });
  await page.waitForTimeout(500);
}

/** The Scrum requests the page has made, and the task changes still unanswered. */
function watchRequests(page: Page): { made: () => number; pending: () => number } {
  let made = 0;
  const open = new Set<Request>();
  page.on('request', (request) => {
    if (!new URL(request.url()).pathname.startsWith('/api/scrum/')) return;
    made += 1;
    if (request.method() === 'PATCH') open.add(request);
  });
  page.on('requestfinished', (request) => open.delete(request));
  page.on('requestfailed', (request) => open.delete(request));
  return { made: () => made, pending: () => open.size };
}

/**
 * The running sprint's Done column as the server has it, in order; empty until
 * every renumbering of the move has landed and the numbers run 0, 1, 2 … again.
 */
async function doneOnServer(peer: Peer, board: SeededBoard): Promise<string[]> {
  const saved = await peer.call<{ id: string; status: string; sortOrder: number }[]>('GET', `/api/scrum/boards/${board.id}/items?sprintId=${board.running}`);
  const done = saved.filter((task) => task.status === 'DONE').sort((a, b) => a.sortOrder - b.sortOrder);
  return done.every((task, index) => task.sortOrder === index) ? done.map((task) => task.id) : [];
}

async function measureBoard(page: Page, cdp: CDPSession, peer: Peer, board: SeededBoard, scrum: ReturnType<typeof watchRequests>): Promise<PageStep[]> {
  const address = `/scrum?board=${board.id}`;
  await backToChat(page);
  const opened = await measure(page, cdp, scrum.made, async () => {
    await visit(page, address);
    await until(async () => (await count(page, '[data-card-id]')) === board.shown);
  });

  const card = page.locator('section[aria-label="To Do"] [data-card-id]').first();
  const moved = (await card.getAttribute('data-card-id'))!;
  const from = (await card.boundingBox())!;
  const to = (await page.locator('section[aria-label="Done"] [data-card-id]').first().boundingBox())!;
  const dragged = await measure(page, cdp, scrum.made, async () => {
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    // Above the middle of Done's first card: the drop goes to the top of the column.
    await page.mouse.move(to.x + to.width / 2, to.y + 4, { steps: DRAG_STEPS });
    await page.evaluate(settled);
  });
  const dropped = await measure(page, cdp, scrum.made, async () => {
    await page.mouse.up();
    await until(async () => (await count(page, `section[aria-label="Done"] [data-card-id="${moved}"]`)) === 1);
    await until(async () => scrum.pending() === 0 && (await doneOnServer(peer, board))[0] === moved);
    await page.evaluate(settled);
  });

  await backToChat(page);
  await page.evaluate(() => localStorage.setItem('scrum-layout', 'list'));
  const listed = await measure(page, cdp, scrum.made, async () => {
    await visit(page, address);
    // One tick button a row.
    await until(async () => (await count(page, 'button[aria-label^="Mark "]')) === board.shown);
  });
  await page.evaluate(() => localStorage.removeItem('scrum-layout'));
  return [opened, dragged, dropped, listed];
}

async function openClient(browser: Browser, server: DevServer, peer: Peer) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(hostStandIn(peer.token));
  await page.addInitScript(longTaskRecorder);
  const scrum = watchRequests(page);
  await page.goto(`${server.url}/`);
  await page.locator(CHAT_SHOWN).waitFor({ timeout: 60_000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  return { page, cdp, scrum };
}

async function main(): Promise<void> {
  const { server, close } = await servedClient('scrum');
  let browser: Browser | undefined;
  try {
    const peer = await signIn(server, 'priya@lumen.example');
    for (const tour of ['team-chat', 'chat-page', 'scrum-page-v2']) await peer.call('POST', `/auth/me/tours/${tour}/complete`, {});
    const others = await peer.call<{ id: string }[]>('GET', '/api/chat/users');
    const assignees = [peer.id, null, ...others.slice(0, 3).map((person) => person.id)];
    const sizes = [Number(values.tasks), Number(values.reference)];
    console.log(`Seeding boards of ${sizes.join(' and ')} tasks…`);
    const boards: SeededBoard[] = [];
    for (const size of sizes) boards.push(await seedBoard(peer, `Bench board ${size}`, size, assignees));

    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
    const { page, cdp, scrum } = await openClient(browser, server, peer);
    // The seeded demo board, once, so neither measured board pays for the page's first use.
    await visit(page, '/scrum');
    await page.locator('[data-card-id]').first().waitFor({ timeout: 60_000 });
    const figures: PageStep[][] = [];
    for (const board of boards) figures.push(await measureBoard(page, cdp, peer, board, scrum));

    const header = boards.map((board) => `${board.tasks} tasks (${board.shown} in the sprint)`);
    const labels = ['board shown', `card dragged from To Do over the top of Done (${DRAG_STEPS} pointer moves)`, 'card dropped, until shown in Done and saved', 'list shown'];
    const columns: [string, (step: PageStep) => string][] = [
      ['time (ms)', (step) => step.ms.toFixed(0)],
      ['long tasks over 50 ms', (step) => String(step.longTasks)],
      ['longest task (ms)', (step) => step.longestMs.toFixed(0)],
      ['main-thread busy (ms)', (step) => step.busyMs.toFixed(0)],
      ['DOM nodes after', (step) => String(step.nodes)],
      ['Scrum requests', (step) => String(step.requests)],
    ];
    console.log('\nThe Scrum Board page (panel, 1200 × 800)');
    labels.forEach((label, index) => {
      console.log(`\n| ${label} | ${header.join(' | ')} |\n|---|${header.map(() => '---|').join('')}`);
      for (const [name, shown] of columns) console.log(`| ${name} | ${figures.map((steps) => shown(steps[index]!)).join(' | ')} |`);
    });
  } finally {
    await browser?.close();
    await close();
  }
}

await main();
