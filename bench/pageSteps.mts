// What the page benchmarks read of one step in Chromium: its time, the long
// tasks it caused, the main thread's busy time and the DOM nodes after it.
import type { CDPSession, Page } from 'playwright-core';

/** Long tasks, recorded from the page's start; each step takes those since the last. */
export const longTaskRecorder = `(() => {
  window.__longTasks = [];
  new PerformanceObserver((list) => { for (const entry of list.getEntries()) window.__longTasks.push(entry.duration); }).observe({ entryTypes: ['longtask'] });
})();`;

export interface PageStep {
  ms: number;
  longTasks: number;
  longestMs: number;
  busyMs: number;
  nodes: number;
  /** Requests of the kind the benchmark counts. */
  requests: number;
}

export async function pageMetric(cdp: CDPSession, name: 'TaskDuration' | 'Nodes'): Promise<number> {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === name)?.value ?? 0;
}

/** Runs `act` and reads what it cost the page; the page must carry `longTaskRecorder`. */
export async function measureStep(page: Page, cdp: CDPSession, requests: () => number, act: () => Promise<void>): Promise<PageStep> {
  await page.evaluate(() => (window as unknown as { __longTasks: number[] }).__longTasks.splice(0));
  const busyBefore = await pageMetric(cdp, 'TaskDuration');
  const requestsBefore = requests();
  const started = performance.now();
  await act();
  const ms = performance.now() - started;
  const busyMs = ((await pageMetric(cdp, 'TaskDuration')) - busyBefore) * 1000;
  const tasks = await page.evaluate(() => (window as unknown as { __longTasks: number[] }).__longTasks.splice(0));
  return { ms, longTasks: tasks.length, longestMs: Math.max(0, ...tasks), busyMs, nodes: await pageMetric(cdp, 'Nodes'), requests: requests() - requestsBefore };
}
