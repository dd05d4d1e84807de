import fs from 'node:fs';
import type { Agent } from 'node:https';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import Fastify, { type FastifyInstance } from 'fastify';
import multipart from '@fastify/multipart';
import websocket from '@fastify/websocket';
import { loadSecrets } from './auth/secrets.js';
import { OtpService } from './auth/otp.js';
import { accessRules, mayReadChat, requireAccessDeclarations } from './auth/access.js';
import { registerAuthRoutes } from './auth/routes.js';
import { TokenService } from './auth/tokens.js';
import { registerAttachmentRoutes } from './chat/attachments.js';
import { registerCapabilitiesRoute } from './chat/capabilities.js';
import { registerChannelRoutes } from './chat/channels.js';
import { registerMessageRoutes } from './chat/messages.js';
import { DEFAULT_POSTING_RATE, PostingLimit, type PostingRate } from './chat/postingLimit.js';
import { registerPushRoutes } from './chat/push.js';
import { registerPresence } from './chat/presence.js';
import { createPushSender } from './chat/pushSender.js';
import { registerSearchRoutes } from './chat/search.js';
import { registerTypingRoute } from './chat/typing.js';
import { Stamper, systemClock, type Clock } from './clock.js';
import { registerCompanyRoutes } from './company/routes.js';
import type { AppContext } from './context.js';
import { checkpointInBackground } from './db/checkpoints.js';
import { isEmpty, openDatabase } from './db/open.js';
import { FileStore } from './files/store.js';
import { findLibreOffice, PreviewService } from './files/preview.js';
import { registerFileRoutes } from './files/routes.js';
import { corsHook, DEFAULT_CORS_ORIGINS, originCheck, ownOrigins } from './http/cors.js';
import { HttpError } from './http/errors.js';
import { logRequests, logSafe } from './http/requestLog.js';
import { registerAnalyticsRoutes } from './monitor/analytics.js';
import { registerMonitorRoutes } from './monitor/routes.js';
import { Hub } from './realtime/hub.js';
import { registerRealtimeRoute, type StreamTiming } from './realtime/route.js';
import { registerScrumRoutes } from './scrum/routes.js';
import { seedDemoData } from './seed/seed.js';
import { createProjectsApp } from './webapp/projects.js';
import { createWebApp, registerWebApp } from './webapp/routes.js';

export interface ServerOptions {
  dataDir: string;
  /** 0 picks a free port. Default 3001. */
  port?: number;
  host?: string;
  /** Enables the test-only endpoints. */
  testMode?: boolean;
  /** Seed the demo company when the database is new. Default true. */
  seed?: boolean;
  clock?: Clock;
  /** Address clients use to reach the server; default http://localhost:{port}. */
  publicUrl?: string;
  corsOrigins?: readonly string[];
  /** Log lines (the sign-in code among them); default: standard output. */
  log?: (line: string) => void;
  /** One line per answered request through `log` (see http/requestLog.ts). Default off. */
  requestLog?: boolean;
  /** How long an upload may send nothing before it is answered 408 and its partial file removed. Default 30 s. */
  uploadIdleMs?: number;
  /** The event stream's protocol ping and heartbeat event intervals; default 30 s and 25 s. */
  streamTiming?: StreamTiming;
  /** Office suite for slide previews: a path, or null for none; default: found on PATH. */
  libreOffice?: string | null;
  /**
   * A second port for the company web application stand-in, for a client built to find it
   * there. Its pages are always also served on the API port. Null (the default): no second port.
   */
  webPort?: number | null;
  /**
   * When the web port is taken, go on without it (saying so through `log`) instead of failing:
   * the API port and the desktop host need it not. Default false.
   */
  webPortOptional?: boolean;
  /**
   * A port of its own for the Projects application stand-in (its project pages), where the client
   * in a browser tab links to it. They are always also served on the API port. Null (the default): none.
   */
  projectsPort?: number | null;
  /** When the projects port is taken, go on without it (saying so through `log`). Default false. */
  projectsPortOptional?: boolean;
  /** Built client (the documents build) served for web mode. */
  clientDir?: string;
  /**
   * Where the web application stand-in sends a sign-in that names no return address and
   * was not opened from a client page; default: the client this server serves, `{url}/`.
   */
  clientUrl?: string;
  /** The VAPID key pair (base64url); default: the pair generated into the data folder. */
  vapidKeys?: { publicKey: string; privateKey: string };
  /** Contact address push services see with each push; default mailto:admin@localhost. */
  vapidSubject?: string;
  /** TLS settings for reaching push services (tests trust their own stand-in). */
  pushAgent?: Agent;
  /** Lets web pushes reach this machine and private networks, for tests whose push service runs here. Default false. */
  pushToPrivateAddresses?: boolean;
  /** How fast each member may post (see chat/postingLimit.ts); null: no limit. Default 30 in 10 s. */
  postingRate?: PostingRate | null;
}

export interface DevServer {
  readonly app: FastifyInstance;
  readonly ctx: AppContext;
  /** Base address of the API; throws until `listen()` has finished. */
  readonly url: string;
  /** Base address of the web application stand-in's own port; throws unless it is listening. */
  readonly webUrl: string;
  /** Base address of the Projects stand-in's own port; throws unless it is listening. */
  readonly projectsUrl: string;
  listen(): Promise<void>;
  close(): Promise<void>;
}

const JSON_BODY_LIMIT = 1024 * 1024;
const MAX_UPLOAD_BYTES = 150 * 1024 * 1024;

export function createServer(options: ServerOptions): DevServer {
  const clock = options.clock ?? systemClock;
  const dataDir = path.resolve(options.dataDir);
  fs.mkdirSync(dataDir, { recursive: true });
  const db = openDatabase(dataDir);
  const checkpoints = checkpointInBackground(db);
  const secrets = loadSecrets(dataDir);
  const hub = new Hub();
  const vapid = options.vapidKeys ?? { publicKey: secrets.vapidPublicKey, privateKey: secrets.vapidPrivateKey };
  const write = options.log ?? ((line: string) => console.log(line));
  const log = (line: string) => write(logSafe(line));
  const corsOrigins = options.corsOrigins ?? DEFAULT_CORS_ORIGINS;
  let boundUrl: string | null = null;
  let webApp: FastifyInstance | null = null;
  let boundWebUrl: string | null = null;
  let projectsApp: FastifyInstance | null = null;
  let boundProjectsUrl: string | null = null;

  const ctx: AppContext = {
    db,
    clock,
    stamp: new Stamper(clock),
    tokens: new TokenService(secrets.tokenKey, clock, db),
    otp: new OtpService(db, clock, secrets.codeKey, options.testMode === true),
    hub,
    files: new FileStore(dataDir, options.uploadIdleMs),
    previews: new PreviewService(dataDir, options.libreOffice === undefined ? findLibreOffice() : options.libreOffice),
    vapidPublicKey: vapid.publicKey,
    push: createPushSender({
      db,
      vapid: { ...vapid, subject: options.vapidSubject ?? 'mailto:admin@localhost' },
      isConnected: (userId) => hub.isConnected(userId),
      mayRead: (userId) => mayReadChat(ctx, userId),
      log,
      agent: options.pushAgent,
      privateAddresses: options.pushToPrivateAddresses === true,
    }),
    postingLimit: options.postingRate === null ? null : new PostingLimit(options.postingRate ?? DEFAULT_POSTING_RATE, clock),
    testMode: options.testMode === true,
    log,
    publicUrl: () => {
      if (options.publicUrl) return options.publicUrl.replace(/\/+$/, '');
      if (!boundUrl) throw new Error('the server is not listening yet');
      return boundUrl;
    },
    emit: (userIds, type, data) => hub.publish(userIds, { type, data }),
  };

  if ((options.seed ?? true) && isEmpty(db)) seedDemoData(ctx);
  const clientUrl = () => options.clientUrl ?? `${ctx.publicUrl()}/`;

  // Stopping ends every open connection, keep-alive ones included, so a stop never waits on a client.
  const app = Fastify({ logger: false, bodyLimit: JSON_BODY_LIMIT, trustProxy: false, forceCloseConnections: true });
  app.decorateRequest('user', null);
  requireAccessDeclarations(app);
  /** Pages served by this server itself (the built client) may open the event stream. */
  const selfOrigins = () => {
    const ports = [app.server.address(), webApp?.server.address()].flatMap((a) => (a && typeof a === 'object' ? [a.port] : []));
    return ownOrigins(boundUrl ? ctx.publicUrl() : null, ports);
  };

  app.removeContentTypeParser('application/json');
  app.addContentTypeParser('application/json', { parseAs: 'string' }, (_request, body, done) => {
    // The client sends the JSON content type on every call, bodiless ones included.
    if (body === '') return done(null, undefined);
    try {
      done(null, JSON.parse(body as string));
    } catch {
      done(new HttpError(400, 'The request body isn’t valid JSON.'), undefined);
    }
  });

  if (options.requestLog) logRequests(app, clock, ctx.log);
  app.addHook('onRequest', corsHook(corsOrigins));

  app.setErrorHandler((error: Error & { statusCode?: number; code?: string }, request, reply) => {
    // A refusal before the body was read to its end (an upload cut short): the connection can't be reused.
    if (!request.raw.complete) reply.header('connection', 'close');
    if (error instanceof HttpError) return reply.code(error.status).headers(error.headers ?? {}).send({ error: error.message, ...error.body });
    if (error.code === 'ERR_STREAM_PREMATURE_CLOSE' || error.code === 'ECONNRESET' || request.raw.destroyed) {
      // The client went away mid-request (an abandoned upload): nothing to log, nobody to answer.
      return reply.code(400).send({ error: 'The request was interrupted.' });
    }
    const status = error.statusCode ?? 500;
    if (status === 413 || error.code === 'FST_ERR_CTP_BODY_TOO_LARGE') {
      return reply.code(413).send({ error: 'The request is too large.' });
    }
    if (error.code === 'FST_ERR_CTP_INVALID_MEDIA_TYPE') {
      return reply.code(415).send({ error: 'Send the request body as JSON.' });
    }
    if (status >= 400 && status < 500) return reply.code(status).send({ error: error.message || 'Bad request.' });
    console.error(error);
    return reply.code(500).send({ error: 'Something went wrong on the server. Please try again.' });
  });
  app.setNotFoundHandler((_request, reply) => reply.code(404).send({ error: 'Not found.' }));

  void app.register(multipart, { limits: { fileSize: MAX_UPLOAD_BYTES, files: 1, fields: 4, parts: 5 } });
  void app.register(websocket, { options: { maxPayload: 64 * 1024 } });
  void app.register(accessRules(ctx));
  void app.register(async (scope) => {
    registerAuthRoutes(scope, ctx);
    registerChannelRoutes(scope, ctx);
    registerMessageRoutes(scope, ctx);
    registerSearchRoutes(scope, ctx);
    registerCapabilitiesRoute(scope, ctx);
    registerPresence(scope, ctx);
    registerTypingRoute(scope, ctx);
    registerAttachmentRoutes(scope, ctx);
    registerFileRoutes(scope, ctx);
    registerPushRoutes(scope, ctx);
    registerMonitorRoutes(scope, ctx);
    registerAnalyticsRoutes(scope, ctx);
    registerScrumRoutes(scope, ctx);
    registerCompanyRoutes(scope, ctx);
    registerRealtimeRoute(scope, ctx, originCheck(corsOrigins, selfOrigins), options.streamTiming);
  });
  void app.register(async (scope) =>
    registerWebApp(scope, ctx, {
      selfOrigin: () => ctx.publicUrl(),
      clientUrl,
      clientDir: options.clientDir,
      corsOrigins,
      clientOwnsLogin: () => webApp !== null,
      signInPage: () => (boundWebUrl ? `${boundWebUrl}/login` : '/login'),
    }),
  );

  /**
   * Starts a stand-in on a port of its own and gives its address; null when an optional port is
   * taken, which is said through `log` (`without` tells what is missing then) instead of failing:
   * the API port and the desktop host need none of them.
   */
  const listenOnOwnPort = async (standIn: FastifyInstance, port: number, optional: boolean | undefined, without: string) => {
    const boundPort = () => (standIn.server.address() as AddressInfo | null)?.port ?? port;
    if (options.requestLog) logRequests(standIn, clock, ctx.log, () => `[:${boundPort()}]`);
    try {
      await standIn.listen({ port, host: options.host ?? 'localhost' });
    } catch (error) {
      if (!optional || (error as NodeJS.ErrnoException).code !== 'EADDRINUSE') throw error;
      await standIn.close();
      ctx.log(`Port ${port} is in use, so ${without} until that port is free.`);
      return null;
    }
    return `http://localhost:${boundPort()}`;
  };

  return {
    app,
    ctx,
    get url() {
      if (!boundUrl) throw new Error('DevServer.url read before listen() finished');
      return boundUrl;
    },
    get webUrl() {
      if (!boundWebUrl) throw new Error('DevServer.webUrl read before the web application stand-in was listening');
      return boundWebUrl;
    },
    get projectsUrl() {
      if (!boundProjectsUrl) throw new Error('DevServer.projectsUrl read before the Projects stand-in was listening');
      return boundProjectsUrl;
    },
    async listen() {
      const host = options.host ?? 'localhost';
      await app.listen({ port: options.port ?? 3001, host });
      const address = app.server.address();
      if (!address || typeof address === 'string') throw new Error('unexpected server address');
      boundUrl = `http://${host === '0.0.0.0' || host === '::' ? 'localhost' : host}:${address.port}`;
      if (options.webPort !== undefined && options.webPort !== null) {
        webApp = createWebApp(ctx, {
          selfOrigin: () => boundWebUrl ?? 'http://localhost',
          clientUrl,
          clientDir: options.clientDir,
          corsOrigins,
        });
        boundWebUrl = await listenOnOwnPort(
          webApp,
          options.webPort,
          options.webPortOptional,
          `the web application stand-in is only on ${boundUrl}/login: a browser tab on ${boundUrl}/ will not find its sign-in page`,
        );
        if (boundWebUrl === null) webApp = null;
      }
      if (options.projectsPort !== undefined && options.projectsPort !== null) {
        projectsApp = createProjectsApp(ctx, {
          selfOrigin: () => boundProjectsUrl ?? 'http://localhost',
          signInPage: () => `${boundWebUrl ?? boundUrl}/login`,
        });
        boundProjectsUrl = await listenOnOwnPort(
          projectsApp,
          options.projectsPort,
          options.projectsPortOptional,
          `the Projects stand-in is only on ${boundUrl}/projects/: the “Open in Projects” link of a browser tab will not open`,
        );
        if (boundProjectsUrl === null) projectsApp = null;
      }
    },
    async close() {
      for (const client of app.websocketServer?.clients ?? []) client.terminate();
      await webApp?.close();
      await projectsApp?.close();
      await app.close();
      // Pushes under way may still remove an expired subscription.
      await ctx.push.settled();
      await checkpoints.stop();
      db.close();
    },
  };
}

/** Creates the server and waits until it listens. */
export async function startServer(options: ServerOptions): Promise<DevServer> {
  const server = createServer(options);
  await server.listen();
  return server;
}
