// Host benchmarks, each beside a reference measured in the same run:
//  1. The bubble's idle CPU (the host's whole process tree, panel closed) over
//     IDLE_SECONDS in three states: the user active, the bubble hidden from
//     the tray, the user away (a minute without input); beside the same idle
//     motion as plain CSS in a minimal web-engine window
//     (build/release/bench/zelvo-bench-webview animated), running over the
//     same seconds. Also how far each moving piece jumps per step, and how
//     the motion takes up again at the next input.
//  2. Saving 25 MiB and 150 MiB through save_download (from the panel's page,
//     over the bridge's byte path): wall time and peak memory of all
//     processes, against `cp` of the same bytes.
// Run: npx tsx bench/host.mts   (needs `make build`; IDLE_SECONDS=10 for a quick run)
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startDisplay, sleep, waitFor, visibleWindows, xdotool } from '../tests/e2e/lib/display.ts';
import { launchSettled, newProfile, recordEvents } from '../tests/e2e/lib/host.ts';
import { pickTrayEntry } from '../tests/e2e/lib/tray.ts';

const IDLE_SECONDS = Number(process.env.IDLE_SECONDS ?? 30);
const REFERENCE = resolve(import.meta.dirname, '../build/release/bench/zelvo-bench-webview');
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** A process and all its descendants. */
function treeOf(root: number): number[] {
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
  return [...parents.keys()].filter(inTree);
}

/** Adds up a reading over a process tree, skipping processes that ended meanwhile. */
function sumOver(root: number, read: (pid: number) => number): number {
  let total = 0;
  for (const pid of treeOf(root)) {
    try {
      total += read(pid);
    } catch {
      /* gone */
    }
  }
  return total;
}

/** CPU seconds (user + system) of a process and all its descendants. */
const cpu = (root: number) =>
  sumOver(root, (pid) => {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / TICKS;
  });

const status = (pid: number, key: string) =>
  Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) / 1024;

/** Resident memory (MiB) of a process and all its descendants. */
const treeResident = (root: number) => sumOver(root, (pid) => status(pid, 'VmRSS'));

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
const reference = spawn(REFERENCE, ['animated'], {
  env: { ...profile.env, QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu' },
  stdio: 'ignore',
});
try {
  await waitFor('the reference window', () => visibleWindows(display.env, 'Reference Animated Bubble').length === 1 || undefined);
  await waitFor('the bubble', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 1 || undefined);
  const bubble = await host.page('bubble');
  const presence = await recordEvents(bubble, 'user:away');
  await sleep(3000); // let both finish their first paints

  // 1. Idle CPU, both programs side by side over the same seconds.
  const pct = (seconds: number) => `${((100 * seconds) / IDLE_SECONDS).toFixed(2).padStart(6)} %`;
  const idleCpu = async (state: string) => {
    const [hostBefore, refBefore] = [cpu(host.process.pid!), cpu(reference.pid!)];
    await sleep(IDLE_SECONDS * 1000);
    const [hostSeconds, refSeconds] = [cpu(host.process.pid!) - hostBefore, cpu(reference.pid!) - refBefore];
    console.log(`  ${state.padEnd(36)} host ${pct(hostSeconds)}   reference ${pct(refSeconds)}   ratio ${(hostSeconds / refSeconds).toFixed(2)}`);
  };
  const touch = () => xdotool(display.env, 'mousemove', String(600 + Math.round(Math.random() * 100)), '500');
  console.log(`\nIdle CPU over ${IDLE_SECONDS} s, panel closed (share of one core, each program's whole process tree)`);
  touch();
  await idleCpu('user active, bubble shown');
  await pickTrayEntry(display.env, 2); // "Show Chat Bubble": off
  await waitFor('the bubble to hide', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 0 || undefined);
  await sleep(1000);
  await idleCpu('user active, bubble hidden');
  await pickTrayEntry(display.env, 2);
  await waitFor('the bubble to show', () => visibleWindows(display.env, 'Zelvo Chat Bubble').length === 1 || undefined);

  // How far each piece moves from one step to the next (largest over a sweep's cycle), in CSS pixels.
  const jumps = await bubble.evaluate<Record<string, number>>(`(async () => {
    const scale = (element, pseudo) => new DOMMatrix(getComputedStyle(element, pseudo).transform);
    const ring = document.querySelector('[class*=ripple]');
    const breath = document.querySelector('[class*=breathing]');
    const sheen = document.querySelector('[class*=sheen]');
    const read = () => ({ 'ring edge': 30 * scale(ring).a, 'bubble edge': 30 * scale(breath).a, 'sweep band': scale(sheen, '::before').e });
    const largest = { 'ring edge': 0, 'bubble edge': 0, 'sweep band': 0 };
    let last = read();
    for (const end = performance.now() + 6500; performance.now() < end; ) {
      await new Promise((r) => requestAnimationFrame(r));
      const now = read();
      // Rings and band start over out of sight; the bubble breathes both ways.
      for (const key of Object.keys(largest)) {
        const moved = key === 'bubble edge' ? Math.abs(now[key] - last[key]) : now[key] - last[key];
        largest[key] = Math.max(largest[key], moved);
      }
      last = now;
    }
    return largest;
  })()`);
  console.log(`  largest move per step (CSS px): ${Object.entries(jumps).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ')}`);

  // Away: once the host reads a minute without input, the motion stands still.
  const idleFor = Date.now();
  await waitFor('the host to read the user as away', async () => (await presence()).at(-1) === true || undefined, 120_000, 250);
  console.log(`  (the bubble heard "away" ${((Date.now() - idleFor) / 1000).toFixed(0)} s after the last input here)`);
  await sleep(1000);
  await idleCpu('user away');
  const motionTime = () => bubble.evaluate<number>(`Math.max(...document.getAnimations().map((a) => a.currentTime))`);
  const stood = await motionTime();
  const back = performance.now();
  touch();
  await waitFor('the host to read the user as back', async () => (await presence()).at(-1) === false || undefined, 10_000, 5);
  const heard = performance.now() - back;
  const moved = await waitFor('the motion to go on', async () => {
    const now = await motionTime();
    return now > stood ? now : undefined;
  }, 10_000, 5);
  console.log(`  back at the next input: heard after ${heard.toFixed(0)} ms, going on ${(performance.now() - back).toFixed(0)} ms after it,` +
    ` from ${stood.toFixed(0)} ms of motion to ${moved.toFixed(0)} ms (no jump: one step on)`);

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
