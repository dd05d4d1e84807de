import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startServer } from './server.js';
import { DEFAULT_CORS_ORIGINS } from './http/cors.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const usage = `Usage: npm start -w devserver -- [options]

  --port <n>          API port (default 3001; 0 picks a free one)          env ZELVO_PORT
  --host <name>       interface to listen on (default localhost)           env ZELVO_HOST
  --data <dir>        data folder (default devserver/data)                 env ZELVO_DATA
  --public-url <url>  address clients use for file links                   env ZELVO_PUBLIC_URL
  --cors <list>       comma-separated allowed origins                      env ZELVO_CORS_ORIGINS
  --web-port <n>      company web application stand-in (default 5173)      env ZELVO_WEB_PORT
  --no-web            do not start the web application stand-in
  --client-dir <dir>  built client served by the stand-in                  env ZELVO_CLIENT_DIR
  --test-mode         enable the test-only endpoints
  --no-seed           do not seed demo data into a new database
  --reset             delete the database and stored files, then seed afresh
  --quiet             no request log
  --help`;

const { values } = parseArgs({
  options: {
    port: { type: 'string' },
    host: { type: 'string' },
    data: { type: 'string' },
    'public-url': { type: 'string' },
    cors: { type: 'string' },
    'web-port': { type: 'string' },
    'no-web': { type: 'boolean' },
    'client-dir': { type: 'string' },
    'test-mode': { type: 'boolean' },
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
const server = await startServer({
  port: port(values.port ?? env.ZELVO_PORT, 3001, '--port'),
  host: values.host ?? env.ZELVO_HOST ?? 'localhost',
  dataDir,
  publicUrl: values['public-url'] ?? env.ZELVO_PUBLIC_URL,
  corsOrigins: corsList ? corsList.split(',').map((o) => o.trim()).filter(Boolean) : DEFAULT_CORS_ORIGINS,
  webPort: values['no-web'] ? null : port(values['web-port'] ?? env.ZELVO_WEB_PORT, 5173, '--web-port'),
  clientDir: values['client-dir'] ?? env.ZELVO_CLIENT_DIR ?? path.join(here, '..', '..', 'client', 'dist'),
  testMode: values['test-mode'] === true,
  seed: values['no-seed'] !== true,
  requestLog: values.quiet !== true,
});

console.log(`Zelvo local chat server on ${server.url} (event stream ${server.url.replace(/^http/, 'ws')}/ws/chat)`);
try {
  console.log(`Company web application stand-in on ${server.webUrl}`);
} catch {
  // stand-in not started
}
if (values['test-mode']) console.log('Test mode: GET /test/sign-in-code?email= is enabled.');

const stop = async () => {
  await server.close();
  process.exit(0);
};
process.once('SIGINT', stop);
process.once('SIGTERM', stop);
