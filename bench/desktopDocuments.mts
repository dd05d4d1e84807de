// What the bubble window loads and how soon it paints, beside the panel: the
// JavaScript and CSS each document loads (raw, gzip and Brotli — the host
// stores Brotli), and, in the real host under Xvfb, the time from the start of
// the document's load in its window to its first paint, read over the debugging
// connection from the page's own paint and navigation timing.
//
//   npx tsx bench/desktopDocuments.mts [runs]
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import type { PageSession } from '../tests/e2e/lib/cdp.ts';
import { startDisplay, waitFor } from '../tests/e2e/lib/display.ts';
import { invoke, launchHost, newProfile, type RunningHost } from '../tests/e2e/lib/host.ts';

const runs = Number(process.argv[2] ?? 5);
const BUILT = resolve(import.meta.dirname, '../build/documents');
const DOCUMENTS = { bubble: 'bubble.html', panel: 'index.html' } as const;
type Label = keyof typeof DOCUMENTS;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const kb = (bytes: number) => (bytes / 1024).toFixed(1);

/** The scripts and style sheets a built document loads before it runs (entry, preloads, sheets). */
function loadedFiles(html: string): string[] {
  const text = readFileSync(resolve(BUILT, html), 'utf8');
  return [...text.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map(([, path]) => path!);
}

function sizes(html: string) {
  const files = loadedFiles(html).map((path) => readFileSync(resolve(BUILT, `.${path}`)));
  const sum = (f: (bytes: Buffer) => number) => files.reduce((total, bytes) => total + f(bytes), 0);
  return {
    files: files.length,
    raw: sum((b) => b.length),
    gzip: sum((b) => gzipSync(b, { level: 9 }).length),
    brotli: sum((b) => brotliCompressSync(b, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length),
  };
}

interface Timing {
  firstPaint: number;
  firstContentfulPaint: number;
  domContentLoaded: number;
  load: number;
}

/** The page's own figures, in ms from the start of its load. */
function timing(page: PageSession): Promise<Timing | undefined> {
  return page.evaluate<Timing | undefined>(`(() => {
    const paint = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]));
    const [nav] = performance.getEntriesByType('navigation');
    if (!nav || nav.loadEventEnd === 0 || paint['first-contentful-paint'] === undefined) return undefined;
    return {
      firstPaint: paint['first-paint'],
      firstContentfulPaint: paint['first-contentful-paint'],
      domContentLoaded: nav.domContentLoadedEventEnd,
      load: nav.loadEventEnd,
    };
  })()`);
}

/** Loads the window's document afresh while the window is shown, and reads its timing. */
async function reloadAndTime(page: PageSession, label: Label): Promise<Timing> {
  const before = await page.evaluate<number>('performance.timeOrigin');
  await page.evaluate('setTimeout(() => location.reload(), 0), true');
  await waitFor(`the ${label} to reload`, async () => ((await page.evaluate<number>('performance.timeOrigin')) !== before) || undefined);
  return waitFor(`the ${label}'s first paint`, () => timing(page), 20_000);
}

async function visible(page: PageSession) {
  return (await page.evaluate('document.visibilityState')) === 'visible' || undefined;
}

const display = await startDisplay();
const atStart: Timing[] = [];
const measured: Record<Label, Timing[]> = { bubble: [], panel: [] };
try {
  for (let run = 0; run < runs; run++) {
    const profile = newProfile(display.env);
    let host: RunningHost | undefined;
    try {
      host = await launchHost(profile);
      const [panel, bubble] = await Promise.all([host.page('panel'), host.page('bubble')]);
      // The bubble window is shown from the start: its first load is the cold figure.
      atStart.push(await waitFor('the bubble to paint', () => timing(bubble)));

      // Signed out, the panel opens itself; close it so the bubble is shown, and time a fresh load of each.
      await waitFor('the panel to open', () => visible(panel));
      await invoke(panel, 'hide_panel');
      await waitFor('the bubble to show', () => visible(bubble));
      measured.bubble.push(await reloadAndTime(bubble, 'bubble'));

      await invoke(panel, 'toggle_panel');
      await waitFor('the panel to open', () => visible(panel));
      measured.panel.push(await reloadAndTime(panel, 'panel'));
    } finally {
      await host?.stop();
      profile.remove();
    }
    process.stderr.write(`run ${run + 1}/${runs} done\n`);
  }
} finally {
  await display.stop();
}

const size = { bubble: sizes(DOCUMENTS.bubble), panel: sizes(DOCUMENTS.panel) };
const row = (name: string, bubble: string, panel: string) => console.log(`| ${name} | ${bubble} | ${panel} |`);
const ms = (label: Label, key: keyof Timing) => median(measured[label].map((t) => t[key])).toFixed(0);

console.log(`\nDesktop documents: bubble beside panel (median of ${runs} runs; times in ms from the start of the document's load)\n`);
row('', 'bubble', 'panel');
row('---', '---', '---');
row('files loaded (JS + CSS)', String(size.bubble.files), String(size.panel.files));
row('JS + CSS raw (KB)', kb(size.bubble.raw), kb(size.panel.raw));
row('JS + CSS gzip (KB)', kb(size.bubble.gzip), kb(size.panel.gzip));
row('JS + CSS Brotli (KB)', kb(size.bubble.brotli), kb(size.panel.brotli));
for (const [name, key] of [
  ['first paint', 'firstPaint'],
  ['first contentful paint', 'firstContentfulPaint'],
  ['DOMContentLoaded', 'domContentLoaded'],
  ['load', 'load'],
] as const) {
  row(`${name}, fresh load in the shown window (ms)`, ms('bubble', key), ms('panel', key));
}
const cold = (key: keyof Timing) => median(atStart.map((t) => t[key])).toFixed(0);
console.log(
  `\nThe bubble at host start (window created and loaded with the two others): first paint ${cold('firstPaint')} ms, ` +
    `first contentful paint ${cold('firstContentfulPaint')} ms, load ${cold('load')} ms. ` +
    `The panel is hidden while it loads at start, so it has no first paint to compare until it is shown.`,
);
