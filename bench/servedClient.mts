// The client's documents built against a local chat server of the benchmark's
// own (port 0, a fresh data folder with the demo company), served by it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { createServer, type DevServer } from '../devserver/src/server.ts';

const repo = path.resolve(import.meta.dirname, '..');

export interface ServedClient {
  readonly server: DevServer;
  /** Stops the server and removes its data and the built documents. */
  close(): Promise<void>;
}

export async function servedClient(name: string): Promise<ServedClient> {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `zelvo-bench-${name}-`));
  const clientDir = path.join(work, 'documents');
  const server = createServer({ dataDir: path.join(work, 'data'), port: 0, host: 'localhost', testMode: true, libreOffice: null, clientDir, log: () => undefined });
  const close = async () => {
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  };
  await server.listen();
  try {
    // The client reads the API's address at build time.
    process.env.ZELVO_API_ORIGIN = server.url;
    await build({ configFile: path.join(repo, 'documents/vite.config.ts'), logLevel: 'warn', build: { outDir: clientDir, emptyOutDir: true } });
  } catch (error) {
    await close();
    throw error;
  }
  return { server, close };
}
