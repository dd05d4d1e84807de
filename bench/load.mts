// Load on the chat server's event stream: 100 WebSocket clients in 10 groups of
// 10, and 2,000 messages posted through the API as fast as the server accepts
// them. Prints messages per second, delivery latency (median, 99th percentile)
// and the server's peak memory, beside the same run against a bare HTTP +
// WebSocket fan-out server (bench/loadReference.mts) on the same machine, and
// checks that every member received every message of its group exactly once.
//
//   npm run load -w bench [-- --messages 2000 --clients 100 --groups 10 --in-flight 32 --warm-up 500 --rounds 4]
//   npm run load -w bench -- --profile /tmp/prof   # also writes the chat server's CPU profile there
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import WebSocket from 'ws';

const repo = path.resolve(import.meta.dirname, '..');
const { values } = parseArgs({
  options: {
    messages: { type: 'string', default: '2000' },
    clients: { type: 'string', default: '100' },
    groups: { type: 'string', default: '10' },
    'in-flight': { type: 'string', default: '32' },
    'warm-up': { type: 'string', default: '500' },
    rounds: { type: 'string', default: '4' },
    profile: { type: 'string' },
  },
});
const MESSAGES = Number(values.messages);
const CLIENTS = Number(values.clients);
const GROUPS = Number(values.groups);
const IN_FLIGHT = Number(values['in-flight']);
/** Messages posted and delivered before the measured ones, so both servers are measured warm (compiled by the JIT). */
const WARM_UP = Number(values['warm-up']);
/** The measured messages are posted in this many rounds, the servers taking turns. */
const ROUNDS = Number(values.rounds);
if (
  ![MESSAGES, CLIENTS, GROUPS, IN_FLIGHT, ROUNDS].every((n) => Number.isInteger(n) && n > 0) ||
  !(Number.isInteger(WARM_UP) && WARM_UP >= 0) ||
  CLIENTS % GROUPS !== 0
) {
  console.error(
    '--messages, --clients, --groups, --in-flight and --rounds are positive whole numbers, --warm-up a whole number; --clients a multiple of --groups.',
  );
  process.exit(2);
}
const PER_GROUP = CLIENTS / GROUPS;
const DELIVERY_WAIT_MS = 120_000;
/** After the last expected frame, how long a late duplicate still counts. */
const DUPLICATE_GRACE_MS = 500;

/** One server under load, as the run sees it. */
interface Target {
  name: string;
  process: ChildProcess;
  /** The event-stream address of client `index` (member `index % PER_GROUP` of group `index / PER_GROUP`). */
  socketAddress(index: number): string;
  /** Posts `body` to `group` as client `sender`; resolves when the server has accepted it. */
  post(group: number, sender: number, body: string): Promise<void>;
}

interface Result {
  /** The server's CPU time (user + system) over the posts and their deliveries, per message. */
  cpuMsPerMessage: number;
  accepted: number;
  delivered: number;
  medianMs: number;
  p99Ms: number;
  rssBeforeMb: number;
  peakRssMb: number;
  missing: number;
  duplicated: number;
  foreign: number;
}

/** Starts `args` under Node with the TypeScript loader and waits for the line `ready` matches. */
async function startProcess(args: string[], ready: RegExp, nodeFlags: string[] = []): Promise<{ child: ChildProcess; match: RegExpMatchArray }> {
  const child = spawn(process.execPath, [...nodeFlags, '--import', 'tsx', ...args], { cwd: repo, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr!.on('data', (chunk) => (errors += String(chunk)));
  const match = await new Promise<RegExpMatchArray>((resolve, reject) => {
    child.stdout!.on('data', (chunk) => {
      output += String(chunk);
      const found = ready.exec(output);
      if (found) resolve(found);
      if (output.length > 1_000_000) output = output.slice(-10_000);
    });
    child.once('exit', (code) => reject(new Error(`${args[0]} exited with ${code} before it was ready:\n${errors}`)));
  });
  return { child, match };
}

/** The kernel's figures for a process: resident set now, and its peak (high-water mark), in MB. */
function memory(pid: number): { rssMb: number; peakMb: number } {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (field: string) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? NaN);
  return { rssMb: kb('VmRSS') / 1024, peakMb: kb('VmHWM') / 1024 };
}

/** CPU time a process has used so far (user + system), in ms. */
function cpuMs(pid: number): number {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]!.split(' ');
  // utime and stime, fields 14 and 15 of stat, counted from the state (field 3); in clock ticks of 10 ms.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await exited;
}

async function json<T>(response: Promise<Response>): Promise<T> {
  const answer = await response;
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${answer.url} answered ${answer.status}: ${text}`);
  return JSON.parse(text) as T;
}

/** Runs `task` for 0..count-1 with at most `limit` at a time. */
async function inBatches(count: number, limit: number, task: (index: number) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < count) await task(next++);
  };
  await Promise.all(Array.from({ length: Math.min(limit, count) }, worker));
}

/** The chat server as its own process over a fresh data folder, with users and groups made through its API. */
async function chatServer(dataDir: string): Promise<Target> {
  const { child, match } = await startProcess(
    // Its load users post far faster than people do: the posting limit is off for them.
    ['devserver/src/main.ts', '--port', '0', '--web-port', 'off', '--host', '127.0.0.1', '--data', dataDir, '--test-mode', '--quiet', '--post-limit', 'off'],
    /Zelvo local chat server on (http:\/\/\S+?) /,
    values.profile ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(values.profile)] : [],
  );
  const base = match[1]!;
  const call = <T,>(method: string, route: string, token?: string, body?: unknown) =>
    json<T>(
      fetch(`${base}${route}`, {
        method,
        headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
        body: body === undefined ? undefined : JSON.stringify(body),
      }),
    );
  const signIn = async (email: string) => {
    await call('POST', '/auth/otp/request', undefined, { email });
    const { code } = await call<{ code: string }>('GET', `/test/sign-in-code?email=${encodeURIComponent(email)}`);
    return (await call<{ token: string }>('POST', '/auth/otp/verify', undefined, { email, otp: code })).token;
  };

  // The seeded company admin invites the load users; each then signs in with an e-mailed code.
  const admin = await signIn('aaron@lumen.example');
  const tokens: string[] = new Array(CLIENTS);
  const userIds: string[] = new Array(CLIENTS);
  await inBatches(CLIENTS, 8, async (i) => {
    const email = `load-${String(i).padStart(3, '0')}@lumen.example`;
    await call('POST', '/api/company/invites', admin, { email, role: 'USER' });
    tokens[i] = await signIn(email);
    userIds[i] = (await call<{ id: string }>('GET', '/auth/me', tokens[i])).id;
  });
  const channels: string[] = new Array(GROUPS);
  await inBatches(GROUPS, 4, async (g) => {
    const members = userIds.slice(g * PER_GROUP, (g + 1) * PER_GROUP);
    const created = await call<{ data: { id: string } }>('POST', '/api/chat/channels', tokens[g * PER_GROUP], {
      type: 'GROUP',
      name: `Load ${g + 1}`,
      memberIds: members.slice(1),
    });
    channels[g] = created.data.id;
  });

  return {
    name: 'chat server',
    process: child,
    socketAddress: (index) => `${base.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(tokens[index]!)}`,
    async post(group, sender, body) {
      await call('POST', `/api/chat/channels/${channels[group]}/messages`, tokens[group * PER_GROUP + sender], { body });
    },
  };
}

async function referenceServer(): Promise<Target> {
  const { child, match } = await startProcess(['bench/loadReference.mts'], /listening on (\d+)/);
  const base = `http://127.0.0.1:${match[1]}`;
  return {
    name: 'reference',
    process: child,
    socketAddress: (index) => `ws://127.0.0.1:${match[1]}/ws?group=g${Math.floor(index / PER_GROUP)}`,
    async post(group, _sender, body) {
      await json(fetch(`${base}/groups/g${group}/messages`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ body }) }));
    },
  };
}

const percentile = (sorted: Float64Array, p: number) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;

/** One server's clients and what they have received, over every round. */
interface Run {
  target: Target;
  sockets: WebSocket[];
  /** received[client][message]: how often that client saw that message. */
  received: Uint16Array[];
  sentAt: Float64Array;
  latencies: Float64Array;
  deliveries: number;
  lastDelivery: number;
  warmDeliveries: number;
  /** Called on each first delivery, while a round waits for its last one. */
  onDelivery: () => void;
  acceptedMs: number;
  deliveredMs: number;
  cpuMs: number;
  rssBeforeMb: number;
  timedOut: boolean;
}

/** Opens one event stream per client; frames of the warm-up are counted apart and otherwise ignored. */
async function connect(target: Target): Promise<Run> {
  const run: Run = {
    target,
    sockets: [],
    received: Array.from({ length: CLIENTS }, () => new Uint16Array(MESSAGES)),
    sentAt: new Float64Array(MESSAGES),
    latencies: new Float64Array(MESSAGES * PER_GROUP),
    deliveries: 0,
    lastDelivery: 0,
    warmDeliveries: 0,
    onDelivery: () => undefined,
    acceptedMs: 0,
    deliveredMs: 0,
    cpuMs: 0,
    rssBeforeMb: 0,
    timedOut: false,
  };
  run.sockets = await Promise.all(
    Array.from({ length: CLIENTS }, (_, client) => {
      const socket = new WebSocket(target.socketAddress(client));
      socket.on('message', (data) => {
        const now = performance.now();
        const frame = JSON.parse(String(data)) as { type: string; data: { body?: string } | null };
        const body = frame.type === 'message' ? (frame.data?.body ?? '') : '';
        if (body.startsWith('warm ')) {
          run.warmDeliveries += 1;
          run.onDelivery();
          return;
        }
        const match = /^load (\d+)$/.exec(body);
        if (!match) return;
        const k = Number(match[1]);
        if (run.received[client]![k]!++ === 0 && Math.floor(client / PER_GROUP) === k % GROUPS) {
          run.latencies[run.deliveries++] = now - run.sentAt[k]!;
          run.lastDelivery = now;
          run.onDelivery();
        }
      });
      return new Promise<WebSocket>((resolve, reject) => {
        socket.once('open', () => resolve(socket));
        socket.once('error', reject);
      });
    }),
  );
  return run;
}

/** Resolves true once `reached()` holds, false when DELIVERY_WAIT_MS pass first. */
function deliveredBy(run: Run, reached: () => boolean): Promise<boolean> {
  if (reached()) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      run.onDelivery = () => undefined;
      resolve(false);
    }, DELIVERY_WAIT_MS);
    run.onDelivery = () => {
      if (!reached()) return;
      clearTimeout(timer);
      run.onDelivery = () => undefined;
      resolve(true);
    };
  });
}

/** Message k goes to group k % GROUPS from its members in turn. */
const sender = (k: number) => Math.floor(k / GROUPS) % PER_GROUP;

async function warmUp(run: Run): Promise<void> {
  if (WARM_UP > 0) {
    await inBatches(WARM_UP, IN_FLIGHT, (k) => run.target.post(k % GROUPS, sender(k), `warm ${k}`));
    await deliveredBy(run, () => run.warmDeliveries >= WARM_UP * PER_GROUP);
  }
  run.rssBeforeMb = memory(run.target.process.pid!).rssMb;
}

/** Posts messages `from`..`to`-1 as fast as the server answers, and waits until every member has them. */
async function round(run: Run, from: number, to: number): Promise<void> {
  const pid = run.target.process.pid!;
  const cpuBefore = cpuMs(pid);
  const started = performance.now();
  let lastAccepted = started;
  await inBatches(to - from, IN_FLIGHT, async (index) => {
    const k = from + index;
    run.sentAt[k] = performance.now();
    await run.target.post(k % GROUPS, sender(k), `load ${k}`);
    lastAccepted = performance.now();
  });
  const delivered = await deliveredBy(run, () => run.deliveries >= to * PER_GROUP);
  run.cpuMs += cpuMs(pid) - cpuBefore;
  run.acceptedMs += lastAccepted - started;
  run.deliveredMs += (delivered ? run.lastDelivery : performance.now()) - started;
  run.timedOut ||= !delivered;
}

function result(run: Run): Result {
  let missing = 0;
  let duplicated = 0;
  let foreign = 0;
  for (let client = 0; client < CLIENTS; client++) {
    const group = Math.floor(client / PER_GROUP);
    for (let k = 0; k < MESSAGES; k++) {
      const count = run.received[client]![k]!;
      if (k % GROUPS !== group) foreign += count;
      else if (count === 0) missing += 1;
      else if (count > 1) duplicated += 1;
    }
  }
  const sorted = run.latencies.slice(0, run.deliveries).sort();
  return {
    cpuMsPerMessage: run.cpuMs / MESSAGES,
    accepted: MESSAGES / (run.acceptedMs / 1000),
    delivered: run.timedOut ? NaN : MESSAGES / (run.deliveredMs / 1000),
    medianMs: percentile(sorted, 50),
    p99Ms: percentile(sorted, 99),
    rssBeforeMb: run.rssBeforeMb,
    peakRssMb: memory(run.target.process.pid!).peakMb,
    missing,
    duplicated,
    foreign,
  };
}

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-load-'));
// The machine's other work changes both servers' figures (on two CPUs, mostly the chat server's,
// which needs more CPU per message): printed so a run can be read against its conditions.
const loadBefore = os.loadavg()[0]!;
const results: [string, Result][] = [];
const targets: Target[] = [];
try {
  targets.push(await chatServer(dataDir), await referenceServer());
  const runs: Run[] = [];
  for (const target of targets) runs.push(await connect(target));
  for (const run of runs) await warmUp(run);
  // The servers take turns, in the order A B B A A B…, so a change in the machine's other work
  // during the run falls on both alike.
  for (let r = 0; r < ROUNDS; r++) {
    const from = Math.floor((r * MESSAGES) / ROUNDS);
    const to = Math.floor(((r + 1) * MESSAGES) / ROUNDS);
    for (const run of r % 2 === 0 ? runs : [...runs].reverse()) await round(run, from, to);
  }
  // Late duplicates still count for a moment after the last expected frame.
  await new Promise((resolve) => setTimeout(resolve, DUPLICATE_GRACE_MS));
  for (const run of runs) {
    results.push([run.target.name, result(run)]);
    for (const socket of run.sockets) socket.terminate();
  }
} finally {
  for (const target of targets) await stop(target.process);
  fs.rmSync(dataDir, { recursive: true, force: true });
}

const rows: [string, (r: Result) => string][] = [
  ['messages/s accepted (posts answered)', (r) => r.accepted.toFixed(0)],
  ['messages/s delivered (to every member)', (r) => (Number.isNaN(r.delivered) ? 'incomplete' : r.delivered.toFixed(0))],
  ['delivery latency median (ms)', (r) => r.medianMs.toFixed(1)],
  ['delivery latency p99 (ms)', (r) => r.p99Ms.toFixed(1)],
  ['server CPU time per message (ms)', (r) => r.cpuMsPerMessage.toFixed(2)],
  ['server memory before the measured load (RSS MB)', (r) => r.rssBeforeMb.toFixed(1)],
  ['server peak memory (VmHWM MB)', (r) => r.peakRssMb.toFixed(1)],
  ['missing / duplicated / foreign deliveries', (r) => `${r.missing} / ${r.duplicated} / ${r.foreign}`],
];
console.log(
  `${CLIENTS} WebSocket clients in ${GROUPS} groups per server; ${MESSAGES} messages each in ${ROUNDS} rounds taken in turns, after ${WARM_UP} to warm up; ` +
    `${IN_FLIGHT} posts in flight; ${os.cpus().length} CPUs, Node ${process.version}; ` +
    `load average ${loadBefore.toFixed(1)} before the run, ${os.loadavg()[0]!.toFixed(1)} after`,
);
const width = Math.max(...rows.map(([label]) => label.length));
console.log(`${''.padEnd(width)}  ${results.map(([name]) => name.padStart(14)).join('')}`);
for (const [label, cell] of rows) console.log(`${label.padEnd(width)}  ${results.map(([, r]) => cell(r).padStart(14)).join('')}`);

const failed = results.filter(([, r]) => r.missing + r.duplicated + r.foreign > 0);
if (failed.length > 0) {
  console.log(`FAILED: not every member received every message of its group exactly once (${failed.map(([name]) => name).join(', ')})`);
  process.exit(1);
}
console.log('every member received every message of its group exactly once');
