import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ManualClock } from '../../src/clock.js';
import { createServer, type DevServer, type ServerOptions } from '../../src/server.js';

/** A parsed response body; tests check it field by field with assertions. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- bodies are asserted, not typed, in tests
export type Json = any;

export interface Reply<T = Json> {
  status: number;
  body: T;
  headers: Headers;
}

export interface TestServer {
  server: DevServer;
  clock: ManualClock;
  logs: string[];
  dataDir: string;
  /** Calls the API as the client does: JSON content type on every call, bearer token when given. */
  call<T = Json>(method: string, route: string, options?: { token?: string; body?: unknown; headers?: Record<string, string> }): Promise<Reply<T>>;
  upload<T = Json>(route: string, token: string, file: { name: string; type: string; bytes: Buffer | string }): Promise<Reply<T>>;
  signIn(email: string): Promise<string>;
  /** The id of a user by e-mail: the active account, else the removed one. */
  userId(email: string): string;
  close(): Promise<void>;
}

/** A real server on a free port over a fresh SQLite file, seeded with the demo company. */
export async function startTestServer(overrides: Partial<ServerOptions> = {}): Promise<TestServer> {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-devserver-'));
  const clock = new ManualClock();
  const logs: string[] = [];
  const server = createServer({
    dataDir,
    port: 0,
    testMode: true,
    clock,
    log: (line) => logs.push(line),
    libreOffice: null,
    // The test clock stands still, so a posting limit would never refill: only the tests of the limit ask for one.
    postingRate: null,
    ...overrides,
  });
  await server.listen();
  const tokens = new Map<string, string>();

  const call: TestServer['call'] = async (method, route, options = {}) => {
    const headers: Record<string, string> = { 'content-type': 'application/json', ...options.headers };
    if (options.token) headers.authorization = `Bearer ${options.token}`;
    const response = await fetch(server.url + route, {
      method,
      headers,
      body: options.body === undefined ? undefined : typeof options.body === 'string' ? options.body : JSON.stringify(options.body),
    });
    const text = await response.text();
    let body: unknown = text;
    try {
      body = text ? JSON.parse(text) : undefined;
    } catch {
      // not JSON: keep the text
    }
    return { status: response.status, body: body as Json, headers: response.headers };
  };

  const upload: TestServer['upload'] = async (route, token, file) => {
    const form = new FormData();
    form.append('file', new Blob([file.bytes], { type: file.type }), file.name);
    const response = await fetch(server.url + route, { method: 'POST', headers: { authorization: `Bearer ${token}` }, body: form });
    const text = await response.text();
    return { status: response.status, body: text ? JSON.parse(text) : undefined, headers: response.headers };
  };

  const signIn = async (email: string) => {
    const cached = tokens.get(email);
    // Reuse a token while it is valid on the test clock (tests move the clock forward).
    if (cached && JSON.parse(Buffer.from(cached.split('.')[1]!, 'base64url').toString()).exp * 1000 > clock.now()) return cached;
    const requested = await call('POST', '/auth/otp/request', { body: { email } });
    if (requested.status !== 200) throw new Error(`code request failed: ${JSON.stringify(requested.body)}`);
    const code = (await call('GET', `/test/sign-in-code?email=${encodeURIComponent(email)}`)).body.code as string;
    const verified = await call('POST', '/auth/otp/verify', { body: { email, otp: code } });
    if (verified.status !== 200) throw new Error(`sign-in failed: ${JSON.stringify(verified.body)}`);
    tokens.set(email, verified.body.token);
    return verified.body.token as string;
  };

  const userId = (email: string) =>
    (server.ctx.db.prepare('SELECT id FROM users WHERE email = ? ORDER BY removed_at IS NULL DESC').get(email) as { id: string }).id;

  return {
    server,
    clock,
    logs,
    dataDir,
    call,
    upload,
    signIn,
    userId,
    async close() {
      await server.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

export const SOFIA = 'sofia@lumen.example'; // SUPER_ADMIN
export const AARON = 'aaron@lumen.example'; // COMPANY_ADMIN
export const PRIYA = 'priya@lumen.example';
export const MARCUS = 'marcus@lumen.example';
export const HANA = 'hana@lumen.example';
export const DIEGO = 'diego@lumen.example';
export const EMMA = 'emma@lumen.example';
export const DANA = 'dana@birch.example'; // admin of another company
