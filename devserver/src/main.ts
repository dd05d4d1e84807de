import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startServer } from './server.js';
import { parsePostingRate } from './chat/postingLimit.js';
import { DEFAULT_CORS_ORIGINS } from './http/cors.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const usage = `Usage: npm start -w devserver -- [options]

  --port <n>          API port (default 3001; 0 picks a free one)          env ZELVO_PORT
  --host <name>       interface to listen on (default localhost)           env ZELVO_HOST
  --data <dir>        data folder (default devserver/data)                 env ZELVO_DATA
  --public-url <url>  address clients use for file links                   env ZELVO_PUBLIC_URL
  --cors <list>       comma-separated allowed origins                      env ZELVO_CORS_ORIGINS
  --web-port <n|off>  also serve the web application stand-in on this port env ZELVO_WEB_PORT
                      (default 5173, where the client in a browser tab on
                      localhost looks for it; skipped with a warning if taken)
  --projects-port <n|off>                                                  env ZELVO_PROJECTS_PORT
                      also serve the Projects stand-in on this port (default
                      5178, where the client in a browser tab on localhost
                      opens projects; skipped with a warning if taken)
  --client-dir <dir>  built client for web mode (default build/documents) env ZELVO_CLIENT_DIR
  --client-url <url>  where a sign-in without a return address goes       env ZELVO_CLIENT_URL
                      (default: the client this server serves)
  --upload-idle <s>   seconds an upload may send nothing (default 30)      env ZELVO_UPLOAD_IDLE
  --post-limit <n/s|off>                                                   env ZELVO_POST_LIMIT
                      how fast each member may post: a burst of n messages,
                      refilled over s seconds (default 30/10); off for none
  --test-mode         enable the test-only endpoints                       env ZELVO_TEST_MODE=1
  --seed              seed the demo company into a new database (the default)
  --no-seed           start a new database empty
  --reset             delete the database and stored files, then seed afresh
  --quiet             no request log
  --help

Web push identity (environment only, so the private key stays out of process listings):
  ZELVO_VAPID_PUBLIC_KEY and ZELVO_VAPID_PRIVATE_KEY  the key pair, base64url (default: the pair
                      generated into the data folder on first start)
  ZELVO_VAPID_SUBJECT a mailto: or https: contact for push services (default mailto:admin@localhost)

Event stream timing (environment only, for tests that cannot wait for the real intervals):
  ZELVO_STREAM_PING_MS       protocol ping interval; a client that misses one is dropped (default 30000)
  ZELVO_STREAM_HEARTBEAT_MS  heartbeat event interval (default 25000)`;

const { values } = parseArgs({
  options: {
    port: { type: 'string' },
    host: { type: 'string' },
    data: { type: 'string' },
    'public-url': { type: 'string' },
    cors: { type: 'string' },
    'web-port': { type: 'string' },
    'projects-port': { type: 'string' },
    'client-dir': { type: 'string' },
    'client-url': { type: 'string' },
    'upload-idle': { type: 'string' },
    'post-limit': { type: 'string' },
    'test-mode': { type: 'boolean' },
    seed: { type: 'boolean' },
    'no-seed': { type: 'boolean' },
    reset: { type: 'boolean' },
    quiet: { type: 'boolean' },
    help: { type: 'boolean' },
  },
});

if (values.help) {
  console.log(usage);
  process.exit(0);
}

function port(raw: string | undefined, fallback: number, name: string): number {
  if (raw === undefined || raw === '') return fallback;
  const value = Number(raw);
  if (!Number.isInteger(value) || value < 0 || value > 65535) {
    console.error(`${name} must be a port number from 0 to 65535, not "${raw}".`);
    process.exit(2);
  }
  return value;
}

const env = process.env;
const dataDir = path.resolve(values.data ?? env.ZELVO_DATA ?? path.join(here, '..', 'data'));
if (values.reset) {
  // Only what this server writes; the installation's keys stay.
  for (const entry of ['zelvo.sqlite', 'zelvo.sqlite-wal', 'zelvo.sqlite-shm', 'files', 'previews', 'tmp']) {
    fs.rmSync(path.join(dataDir, entry), { recursive: true, force: true });
  }
  console.log(`Reset the data in ${dataDir}.`);
}
const corsList = values.cors ?? env.ZELVO_CORS_ORIGINS;
const testMode = values['test-mode'] === true || env.ZELVO_TEST_MODE === '1';
/**
 * A stand-in's own port: off, one given (which must be free), or the default, where the client built
 * for a browser tab on localhost looks for it; that one is a convenience, and the server starts
 * without it when something else has it.
 */
function standInPort(raw: string | undefined, fallback: number, name: string): { port: number | null; optional: boolean } {
  if (raw === 'off') return { port: null, optional: false };
  if (raw === undefined || raw === '') return { port: fallback, optional: true };
  return { port: port(raw, 0, name), optional: false };
}
const webPort = standInPort(values['web-port'] ?? env.ZELVO_WEB_PORT, 5173, '--web-port');
const projectsPort = standInPort(values['projects-port'] ?? env.ZELVO_PROJECTS_PORT, 5178, '--projects-port');
const clientUrl = values['client-url'] ?? env.ZELVO_CLIENT_URL;
if (clientUrl !== undefined && !URL.canParse(clientUrl)) {
  console.error(`--client-url must be an address such as http://localhost:5173/, not "${clientUrl}".`);
  process.exit(2);
}
const uploadIdleText = values['upload-idle'] ?? env.ZELVO_UPLOAD_IDLE;
const uploadIdleSeconds = uploadIdleText === undefined || uploadIdleText === '' ? 30 : Number(uploadIdleText);
if (!Number.isFinite(uploadIdleSeconds) || uploadIdleSeconds <= 0) {
  console.error(`--upload-idle must be a number of seconds above 0, not "${uploadIdleText}".`);
  process.exit(2);
}
function interval(raw: string | undefined, name: string): number | undefined {
  if (raw === undefined || raw === '') return undefined;
  const value = Number(raw);
  if (!Number.isInteger(value) || value <= 0) {
    console.error(`${name} must be a whole number of milliseconds above 0, not "${raw}".`);
    process.exit(2);
  }
  return value;
}
const streamTiming = {
  pingMs: interval(env.ZELVO_STREAM_PING_MS, 'ZELVO_STREAM_PING_MS'),
  heartbeatMs: interval(env.ZELVO_STREAM_HEARTBEAT_MS, 'ZELVO_STREAM_HEARTBEAT_MS'),
};
const postLimitText = values['post-limit'] ?? env.ZELVO_POST_LIMIT;
const postingRate = postLimitText === undefined || postLimitText === '' ? undefined : parsePostingRate(postLimitText);
if (postingRate === undefined && postLimitText !== undefined && postLimitText !== '') {
  console.error(`--post-limit must be a burst and its seconds such as 30/10, or off, not "${postLimitText}".`);
  process.exit(2);
}
const vapidPair = [env.ZELVO_VAPID_PUBLIC_KEY, env.ZELVO_VAPID_PRIVATE_KEY];
if (vapidPair.filter(Boolean).length === 1) {
  console.error('Set both ZELVO_VAPID_PUBLIC_KEY and ZELVO_VAPID_PRIVATE_KEY, or neither.');
  process.exit(2);
}
const vapidKeys = vapidPair[0] && vapidPair[1] ? { publicKey: vapidPair[0], privateKey: vapidPair[1] } : undefined;
const clientDir = path.resolve(values['client-dir'] ?? env.ZELVO_CLIENT_DIR ?? path.join(here, '..', '..', 'build', 'documents'));
let server: Awaited<ReturnType<typeof startServer>>;
try {
  server = await startServer({
    port: port(values.port ?? env.ZELVO_PORT, 3001, '--port'),
    host: values.host ?? env.ZELVO_HOST ?? 'localhost',
    dataDir,
    publicUrl: values['public-url'] ?? env.ZELVO_PUBLIC_URL,
    corsOrigins: corsList ? corsList.split(',').map((o) => o.trim()).filter(Boolean) : DEFAULT_CORS_ORIGINS,
    webPort: webPort.port,
    webPortOptional: webPort.optional,
    projectsPort: projectsPort.port,
    projectsPortOptional: projectsPort.optional,
    clientDir,
    clientUrl,
    testMode,
    uploadIdleMs: uploadIdleSeconds * 1000,
    postingRate,
    streamTiming,
    seed: values['no-seed'] !== true,
    requestLog: values.quiet !== true,
    vapidKeys,
    vapidSubject: env.ZELVO_VAPID_SUBJECT,
  });
} catch (error) {
  const code = (error as NodeJS.ErrnoException).code;
  console.error(
    code === 'EADDRINUSE'
      ? `A port is already in use (${(error as Error).message}): stop what listens there (a running make run or make web?), or choose other ports with --port, --web-port and --projects-port.`
      : error,
  );
  process.exit(1);
}

/** A stand-in's own port as " and {address}", or nothing when it has none: then it is on the API port only. */
function alsoOn(address: () => string): string {
  try {
    return ` and ${address()}`;
  } catch {
    return '';
  }
}
console.log(`Zelvo local chat server on ${server.url} (event stream ${server.url.replace(/^http/, 'ws')}/ws/chat)`);
console.log(`Company web application stand-in on ${server.url}/login${alsoOn(() => server.webUrl)}`);
console.log(`Projects stand-in on ${server.url}/projects/{id}${alsoOn(() => `${server.projectsUrl}/projects/{id}`)}`);
if (fs.existsSync(path.join(clientDir, 'index.html'))) {
  console.log(`Zelvo Chat in a browser tab: open ${server.url}/ (sign in with a demo account; the code appears below)`);
} else {
  console.log(`No built client in ${clientDir}: build it (make web, or npm run build -w documents) to use Zelvo Chat in a browser tab.`);
}
if (testMode) console.log('Test mode: GET /test/sign-in-code?email= is enabled.');

const stop = async () => {
  await server.close();
  process.exit(0);
};
process.once('SIGINT', stop);
process.once('SIGTERM', stop);
