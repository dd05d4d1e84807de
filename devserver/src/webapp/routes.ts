import fs from 'node:fs';
import path from 'node:path';
import Fastify, { type FastifyInstance, type FastifyReply, type FastifyRequest } from 'fastify';
import type { AppContext } from '../context.js';
import { requestSignInCode } from '../auth/routes.js';
import { CATCH_ALL, PUBLIC } from '../auth/access.js';
import { HttpError } from '../http/errors.js';
import { email as emailCheck } from '../http/validate.js';
import { escapeHtml, originOf, page } from './page.js';
import { CODE_PARAM, handOffCodes, STATE_PARAM } from './handOff.js';
import { registerProjectPages } from './projects.js';
import { endSession, sessionUser, setSession } from './session.js';

const STATIC_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.webp': 'image/webp',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.map': 'application/json',
};

export interface WebAppOptions {
  /** This stand-in's own origin as it was bound, never taken from a request header. */
  selfOrigin: () => string;
  /** The client a sign-in returns to when nothing better is known (the page that came here is not a client). */
  clientUrl: () => string;
  clientDir?: string;
  corsOrigins: readonly string[];
  /**
   * Whether the built client answers `GET /login` here rather than the stand-in's page: on the
   * chat server's own port while the stand-in has a port of its own, `/login` is the client's
   * route (its in-app sign-in, or web mode's way back to the stand-in on that port).
   */
  clientOwnsLogin?: () => boolean;
  /** Where this stand-in's sign-in page is when `/login` here is not it (see `clientOwnsLogin`); default `/login`. */
  signInPage?: () => string;
}

/** Paths of the chat server itself, which keep their JSON answers when the pages share its port. */
const API_PATH = /^\/(api|auth|files|ws|test)(\/|$)/;

/** A separate server for the stand-in, for a client built to find it on its own port. */
export function createWebApp(ctx: AppContext, options: WebAppOptions): FastifyInstance {
  const app = Fastify({ logger: false, bodyLimit: 16 * 1024, forceCloseConnections: true });
  void app.register(async (scope) => registerWebApp(scope, ctx, options));
  return app;
}

/**
 * A stand-in for the company web application: e-mailed-code sign-in that hands a token
 * back to the page that asked, silent SSO, and the pages the client links to. With a
 * built client it also serves that, so a browser tab runs end to end.
 */
export function registerWebApp(app: FastifyInstance, ctx: AppContext, options: WebAppOptions): void {
  app.addContentTypeParser('application/x-www-form-urlencoded', { parseAs: 'string', bodyLimit: 16 * 1024 }, (_request, body, done) => {
    done(null, Object.fromEntries(new URLSearchParams(body as string)));
  });
  app.setErrorHandler((error: Error & { statusCode?: number }, request, reply) => {
    const status = error instanceof HttpError ? error.status : (error.statusCode ?? 500);
    const text = status < 500 ? error.message : 'Please try again.';
    if (API_PATH.test(request.url)) return reply.code(status).send({ error: text });
    return page(reply, 'Something went wrong', `<p class="error">${escapeHtml(text)}</p>`, status);
  });

  const clientOrigins = () => new Set([...options.corsOrigins, originOf(options.clientUrl())]);

  /**
   * Where a sign-in that names no return address goes: back to the client whose page sent the
   * browser here (its Referer), when that is one of the client origins, else to the configured client.
   */
  const clientReturn = (request: FastifyRequest): string => {
    const from = originOf(request.headers.referer);
    if (from !== null && from !== options.selfOrigin() && clientOrigins().has(from)) return `${from}/`;
    return options.clientUrl();
  };

  /** Where a finished sign-in may send the browser: this site, a local page, or a client origin. */
  const safeReturn = (raw: unknown, request: FastifyRequest): string => {
    if (typeof raw !== 'string' || raw === '') return clientReturn(request);
    const fallback = `${options.selfOrigin()}/`;
    try {
      const target = new URL(raw, fallback);
      const local = target.hostname === 'localhost' || target.hostname === '127.0.0.1';
      const origin = originOf(target.toString());
      const permitted =
        origin === options.selfOrigin() || (origin !== null && clientOrigins().has(origin)) || (local && target.protocol === 'http:');
      return permitted ? target.toString() : fallback;
    } catch {
      return fallback;
    }
  };
  /**
   * Where a signed-in browser goes back to, with what signs the page in there: a token only for
   * the client's own pages (whose intake takes it only in the tab that asked, by its one-time
   * state); a one-time code bound to the state and origin for a page that sent its state along (a
   * project page); nothing for any other page, which has the session cookie where that reaches.
   */
  const handBack = async (target: string, userId: string, silent: boolean) => {
    const url = new URL(target);
    const origin = originOf(target);
    const state = url.searchParams.get(STATE_PARAM);
    if (origin === null) return target;
    if (state !== null) {
      if (!silent) url.searchParams.set(CODE_PARAM, handOffCodes(ctx).issue(userId, state, origin));
    } else if (clientOrigins().has(origin) || (!silent && origin === options.selfOrigin())) {
      url.searchParams.set('token', await ctx.tokens.issue(userId));
    }
    return url.toString();
  };

  const emailForm = (returnTo: string, error = '') => `
<p>We’ll e-mail you a 6-digit sign-in code.</p>${error ? `<p class="error">${escapeHtml(error)}</p>` : ''}
<form method="post" action="/login/code"><input type="hidden" name="return" value="${escapeHtml(returnTo)}">
<label>Email<input type="email" name="email" required autofocus></label><button>Send code</button></form>
<p>New to Zelvo? <a href="/register">Create an account</a></p>`;
  const codeForm = (returnTo: string, address: string, error = '') => `
<p>Enter the code sent to <b>${escapeHtml(address)}</b>.</p>${error ? `<p class="error">${escapeHtml(error)}</p>` : ''}
<form method="post" action="/login/verify"><input type="hidden" name="return" value="${escapeHtml(returnTo)}">
<input type="hidden" name="email" value="${escapeHtml(address)}">
<label>Sign-in code<input name="code" inputmode="numeric" autocomplete="one-time-code" pattern="[0-9]{6}" required autofocus></label>
<button>Sign in</button></form><p class="hint">This local server sends no e-mail: the code is in the chat server’s output.</p>
<p><a href="/login?return=${encodeURIComponent(returnTo)}">Use another email</a></p>`;

  app.get('/login', PUBLIC, async (request, reply) => {
    if (options.clientOwnsLogin?.() && clientBuilt()) return sendClient(reply, request.url);
    // Coming to the sign-in page ends the web session: the next sign-in starts fresh.
    endSession(reply);
    return page(reply, 'Sign in to Zelvo', emailForm(safeReturn((request.query as { return?: string }).return, request)));
  });

  app.post('/login/code', PUBLIC, async (request, reply) => {
    const form = (request.body ?? {}) as Record<string, string>;
    const returnTo = safeReturn(form.return, request);
    let address: string;
    try {
      address = emailCheck(form.email, 'Email');
    } catch (error) {
      return page(reply, 'Sign in to Zelvo', emailForm(returnTo, (error as Error).message), 400);
    }
    try {
      requestSignInCode(ctx, address);
    } catch (error) {
      return page(reply, 'Sign in to Zelvo', emailForm(returnTo, (error as Error).message), 429);
    }
    return page(reply, 'Sign in to Zelvo', codeForm(returnTo, address), 200, returnTo);
  });

  app.post('/login/verify', PUBLIC, async (request, reply) => {
    const form = (request.body ?? {}) as Record<string, string>;
    const returnTo = safeReturn(form.return, request);
    const address = typeof form.email === 'string' ? form.email.trim().toLowerCase() : '';
    const code = typeof form.code === 'string' ? form.code.replace(/\D/g, '') : '';
    const user = ctx.db.prepare('SELECT id FROM users WHERE email = ? AND removed_at IS NULL').get(address) as
      | { id: string }
      | undefined;
    try {
      if (code.length !== 6) throw new HttpError(400, 'Enter the 6-digit code from the e-mail.');
      ctx.otp.verify(address, code);
      if (!user) throw new HttpError(400, 'This stand-in signs in existing accounts only; use the app to accept an invitation.');
    } catch (error) {
      return page(reply, 'Sign in to Zelvo', codeForm(returnTo, address, (error as Error).message), 400, returnTo);
    }
    setSession(reply, await ctx.tokens.issue(user.id));
    return reply.redirect(await handBack(returnTo, user.id, false), 303);
  });

  app.get('/sso/silent', PUBLIC, async (request, reply) => {
    const returnTo = safeReturn((request.query as { return?: string }).return, request);
    const user = await sessionUser(ctx, request);
    if (!user) return reply.redirect(returnTo, 302);
    // Silently only to the configured client origins: any other page, another program's on a local port say, gets no token unasked.
    return reply.redirect(await handBack(returnTo, user.id, true), 302);
  });

  app.get('/register', PUBLIC, async (_request, reply) =>
    page(reply, 'Create an account', '<p>Accounts on this local server come from invitations. Ask a company admin to invite you from Users &amp; Roles, then sign in with your e-mail address.</p><p><a href="/login">Back to sign-in</a></p>'),
  );

  app.get('/applications', PUBLIC, async (_request, reply) =>
    page(reply, 'Applications', '<ul><li><a href="/">Team Chat</a></li></ul>'),
  );

  registerProjectPages(app, ctx, {
    selfOrigin: options.selfOrigin,
    signInPage: options.signInPage ?? (() => '/login'),
  });

  // The built client, with the single-page fallback to index.html for its own routes.
  const root = options.clientDir ? path.resolve(options.clientDir) : null;
  const clientBuilt = () => root !== null && fs.existsSync(path.join(root, 'index.html'));
  const sendClient = (reply: FastifyReply, url: string) => {
    let requested: string;
    try {
      requested = decodeURIComponent(url.split('?')[0]!);
    } catch {
      requested = '/';
    }
    const file = path.resolve(root!, `.${requested}`);
    const inside = file === root || file.startsWith(root + path.sep);
    const target = inside && fs.existsSync(file) && fs.statSync(file).isFile() ? file : path.join(root!, 'index.html');
    const type = STATIC_TYPES[path.extname(target)] ?? 'application/octet-stream';
    return reply
      .header('content-type', type)
      .header('x-content-type-options', 'nosniff')
      .header('cache-control', target.endsWith('index.html') || target.endsWith('sw.js') ? 'no-cache' : 'public, max-age=3600')
      .send(fs.createReadStream(target));
  };
  app.get('/*', CATCH_ALL, async (request, reply) => {
    if (API_PATH.test(request.url)) return reply.code(404).send({ error: 'Not found.' });
    if (!clientBuilt()) {
      return page(reply, 'Client not built', '<p>Build the documents (<code>npm run build -w documents</code>), then start the server with <code>--client-dir</code>.</p>', 404);
    }
    return sendClient(reply, request.url);
  });
}
