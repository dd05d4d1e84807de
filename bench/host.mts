// Host benchmarks, each beside a reference measured in the same run:
//  1. CPU over 60 s idle with the bubble visible, against an idle minimal
//     web-engine window (build/release/bench/zelvo-bench-webview); the
//     pointer pass-through thread ("zelvo-pointer") is shown on its own.
//  2. Saving 25 MiB and 150 MiB through save_download (from the panel's page,
//     over the bridge's byte path): wall time and peak memory of the host
//     process, against `cp` of the same bytes.
// Run: npx tsx bench/host.mts   (needs `make build`; IDLE_SECONDS=10 for a quick run)
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startDisplay, sleep, waitFor, visibleWindows } from '../tests/e2e/lib/display.ts';
import { launchSettled, newProfile } from '../tests/e2e/lib/host.ts';

const IDLE_SECONDS = Number(process.env.IDLE_SECONDS ?? 60);
const REFERENCE = resolve(import.meta.dirname, '../build/release/bench/zelvo-bench-webview');
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** CPU seconds (user + system) of a process and all its descendants, and of its named threads. */
function cpu(root: number): { tree: number; threads: Record<string, number> } {
  const stat = (path: string) => {
    const text = readFileSync(path, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  };
  const all = readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number);
  const parents = new Map<number, number>();
  for (const pid of all) {
    try {
      parents.set(pid, stat(`/proc/${pid}/stat`).ppid);
    } catch {
      /* gone */
    }
  }
  const inTree = (pid: number): boolean => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)!));
  let tree = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      tree += stat(`/proc/${pid}/stat`).ticks;
    } catch {
      /* gone */
    }
  }
  const threads: Record<string, number> = {};
  for (const tid of readdirSync(`/proc/${root}/task`)) {
    const name = readFileSync(`/proc/${root}/task/${tid}/comm`, 'utf8').trim();
    threads[name] = (threads[name] ?? 0) + stat(`/proc/${root}/task/${tid}/stat`).ticks / TICKS;
  }
  return { tree: tree / TICKS, threads };
}

const status = (pid: number, key: string) =>
  Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) / 1024;

/** Resident memory (MiB) of a process and all its descendants. */
function treeResident(root: number): number {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      /* gone */
    }
  }
  const inTree = (pid: number): boolean => pid === root || (pid > 1 && parents.has(pid) && inTree(parents.get(pid)!));
  let total = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      total += status(pid, 'VmRSS');
    } catch {
      /* gone */
    }
  }
  return total;
}

/** Samples the tree's resident memory every 10 ms until stopped; answers the peak above the first sample. */
function peakAbove(root: number): { stop(): number } {
  const start = treeResident(root);
  let peak = start;
  const timer = setInterval(() => (peak = Math.max(peak, treeResident(root))), 10);
  return {
    stop() {
      clearInterval(timer);
      peak = Math.max(peak, treeResident(root));
      return peak - start;
    },
  };
}

const display = await startDisplay();
const profile = newProfile(display.env);
const host = await launchSettled(profile);
const reference = spawn(REFERENCE, [], { env: { ...profile.env, QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu' }, stdio: 'ignore' });
try {
  await waitFor('the reference window', () => visibleWindows(display.env, 'Reference Web View').length === 1 || undefined);
  await waitFor('the bubble', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 1 || undefined);
  await sleep(3000); // let both finish their first paints

  // 1. Idle CPU, both programs side by side over the same seconds.
  const [hostBefore, refBefore] = [cpu(host.process.pid!), cpu(reference.pid!)];
  await sleep(IDLE_SECONDS * 1000);
  const [hostAfter, refAfter] = [cpu(host.process.pid!), cpu(reference.pid!)];
  const pct = (seconds: number) => `${((100 * seconds) / IDLE_SECONDS).toFixed(2)} %`;
  const loop = (hostAfter.threads['zelvo-pointer'] ?? 0) - (hostBefore.threads['zelvo-pointer'] ?? 0);
  console.log(`\nIdle CPU over ${IDLE_SECONDS} s, bubble visible (share of one core, all processes of each program)`);
  console.log(`  host (zelvo-chat)            ${pct(hostAfter.tree - hostBefore.tree)}`);
  console.log(`    of it the pass-through thread ${pct(loop)}`);
  console.log(`  reference web-engine window  ${pct(refAfter.tree - refBefore.tree)}`);

  // 2. Downloads through the byte path, against cp of the same bytes, turn
  // about, three times each. The page's body is made first (as the client's
  // fetched attachment would be); what the save adds on top is its cost.
  const panel = await host.page('panel');
  const downloads = join(profile.home, 'Downloads');
  console.log('\nsave_download against cp (wall time, median of 3; peak resident memory above the start, all processes)');
  for (const mib of [25, 150]) {
    const size = mib * 1024 * 1024;
    const source = join(profile.home, `source-${mib}.bin`);
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i++) bytes[i] = i % 251;
    writeFileSync(source, bytes);
    const hostRuns: { ms: number; peak: number }[] = [];
    const cpRuns: { ms: number; peak: number }[] = [];
    for (let run = 0; run < 3; run++) {
      await panel.evaluate(`(() => {
        const bytes = new Uint8Array(${size});
        for (let i = 0; i < bytes.length; i++) bytes[i] = i % 251;
        window.__benchBody = new Blob([bytes]);
        return true;
      })()`);
      await sleep(500);
      const sampler = peakAbove(host.process.pid!);
      const started = performance.now();
      const saved = await panel.evaluate<string>(
        `window.__ZELVO_HOST__.invokeBytes('save_download', window.__benchBody, { 'x-file-name': 'bench-${mib}.bin' })`,
      );
      hostRuns.push({ ms: performance.now() - started, peak: sampler.stop() });
      await panel.evaluate('delete window.__benchBody, true');
      if (!readFileSync(saved).equals(bytes)) throw new Error(`${saved} does not hold the bytes sent`);
      rmSync(saved);

      const copy = JSON.parse(
        execFileSync('/usr/bin/python3', ['-c', `
import json, resource, subprocess, time
t = time.perf_counter(); subprocess.run(['cp', ${JSON.stringify(source)}, ${JSON.stringify(join(downloads, `cp-${mib}.bin`))}], check=True)
print(json.dumps({'ms': (time.perf_counter() - t) * 1000, 'kb': resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}))`], { encoding: 'utf8' }),
      ) as { ms: number; kb: number };
      cpRuns.push({ ms: copy.ms, peak: copy.kb / 1024 });
      rmSync(join(downloads, `cp-${mib}.bin`));
    }
    const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    const hostMs = median(hostRuns.map((r) => r.ms));
    const cpMs = median(cpRuns.map((r) => r.ms));
    console.log(`  ${String(mib).padStart(3)} MiB  host ${hostMs.toFixed(0).padStart(6)} ms, +${Math.max(...hostRuns.map((r) => r.peak)).toFixed(1)} MiB peak` +
      `   |   cp ${cpMs.toFixed(0).padStart(5)} ms, ${Math.max(...cpRuns.map((r) => r.peak)).toFixed(1)} MiB peak (whole cp process)` +
      `   |   goal 3 × (cp + 100 ms) = ${(3 * (cpMs + 100)).toFixed(0)} ms, runs ${hostRuns.map((r) => r.ms.toFixed(0)).join(' ')} ms`);
    rmSync(source);
  }
} finally {
  reference.kill('SIGTERM');
  await host.stop();
  profile.remove();
  await display.stop();
}
