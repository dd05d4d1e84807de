import fs from 'node:fs';
import path from 'node:path';
import Fastify, { type FastifyInstance, type FastifyReply, type FastifyRequest } from 'fastify';
import type { AppContext } from '../context.js';
import { requestSignInCode } from '../auth/routes.js';
import { CATCH_ALL, PUBLIC } from '../auth/access.js';
import { activeUser } from '../users/active.js';
import { HttpError } from '../http/errors.js';
import { email as emailCheck } from '../http/validate.js';

const SESSION_COOKIE = 'zelvo_web_session';
/** The pages' policy; `returnOrigin` is where a submitted sign-in form is redirected to, which form-action also governs. */
const pageCsp = (returnOrigin: string | null) =>
  `default-src 'none'; style-src 'unsafe-inline'; form-action 'self'${returnOrigin ? ` ${returnOrigin}` : ''}; frame-ancestors 'none'`;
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
}

const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

/** Scheme and host of an address, or null; URL.origin is "null" for custom schemes such as zelvo:. */
function originOf(raw: string | undefined): string | null {
  if (raw === undefined || raw === '') return null;
  try {
    const url = new URL(raw);
    return `${url.protocol}//${url.host}`;
  } catch {
    return null;
  }
}

/**
 * The product mark, from the artwork the client's logos are rendered from, inlined so the page
 * needs no image request (its policy allows none). Without the artwork, the wordmark alone.
 */
const MARK = (() => {
  try {
    const svg = fs.readFileSync(path.resolve(import.meta.dirname, '../../../documents/art/mark.svg'), 'utf8');
    return svg.replace(/<svg\b/, '<svg class="logo" aria-hidden="true" focusable="false"').replace(/\s(width|height)="\d+"/g, '');
  } catch {
    return '';
  }
})();

/**
 * The look of the client's own sign-in card in its default theme (Sapphire Glass): the page's
 * gradient, a white card, the logo, the accent on the button and links.
 */
const PAGE_STYLE = `
*{box-sizing:border-box}
html{color-scheme:light}
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;padding:24px 16px;
  font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#0f1c3f;
  background:linear-gradient(135deg,#dbeafe 0%,#e0e7ff 50%,#ede9fe 100%)}
main{width:100%;max-width:380px;padding:28px 24px;border-radius:16px;background:#fffffff0;
  box-shadow:0 12px 32px #0f172a1f;text-align:center}
.logo{width:44px;height:44px;display:block;margin:0 auto}
h1{margin:12px 0 8px;font-size:20px;font-weight:700}
p{margin:0 0 12px;color:#475569}p b{color:#0f1c3f}
form{display:flex;flex-direction:column;gap:12px;margin:0 0 12px}
label{display:flex;flex-direction:column;gap:6px;text-align:left;font-weight:600;font-size:13px}
input{font:inherit;font-weight:400;padding:10px 12px;border-radius:10px;border:1px solid #cbd5e1;background:#fff;color:#0f1c3f}
input:focus{outline:2px solid #3b82f6;outline-offset:1px;border-color:#3b82f6}
input[name=code]{text-align:center;letter-spacing:.4em;font-size:20px;font-variant-numeric:tabular-nums}
button{font:inherit;font-weight:600;padding:10px 12px;border:0;border-radius:10px;background:#2563eb;color:#fff;cursor:pointer}
button:hover{background:#1d4ed8}button:focus-visible{outline:2px solid #1e40af;outline-offset:2px}
a{color:#2563eb;font-size:13px}.error{color:#dc2626;font-size:13px}.hint{font-size:13px;color:#64748b}
ul{list-style:none;padding:0;margin:0 0 12px}li{margin:4px 0}
footer{margin-top:16px;font-size:12px;color:#64748b}`;

function page(reply: FastifyReply, title: string, body: string, status = 200, returnTo?: string) {
  return reply
    .code(status)
    .header('content-type', 'text/html; charset=utf-8')
    .header('content-security-policy', pageCsp(originOf(returnTo)))
    .header('cache-control', 'no-store')
    .send(
      `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)} · Zelvo</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>${PAGE_STYLE}</style></head><body><main>${MARK}<h1>${escapeHtml(title)}</h1>${body}
<footer>Company web application · local stand-in</footer></main></body></html>`,
    );
}

function readCookie(request: FastifyRequest, name: string): string | undefined {
  for (const part of (request.headers.cookie ?? '').split(';')) {
    const [key, ...rest] = part.trim().split('=');
    if (key === name) return decodeURIComponent(rest.join('='));
  }
  return undefined;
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
  const withToken = (target: string, token: string) => {
    const url = new URL(target);
    url.searchParams.set('token', token);
    return url.toString();
  };
  const sessionUser = async (request: FastifyRequest) => {
    const claims = await ctx.tokens.verify(readCookie(request, SESSION_COOKIE));
    return claims ? activeUser(ctx, claims.userId) : null;
  };
  const setSession = (reply: FastifyReply, token: string) =>
    reply.header('set-cookie', `${SESSION_COOKIE}=${encodeURIComponent(token)}; HttpOnly; SameSite=Lax; Path=/; Max-Age=2592000`);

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
    reply.header('set-cookie', `${SESSION_COOKIE}=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0`);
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
    const token = await ctx.tokens.issue(user.id);
    setSession(reply, token);
    return reply.redirect(withToken(returnTo, token), 303);
  });

  app.get('/sso/silent', PUBLIC, async (request, reply) => {
    const returnTo = safeReturn((request.query as { return?: string }).return, request);
    const user = await sessionUser(request);
    if (!user) return reply.redirect(returnTo, 302);
    return reply.redirect(withToken(returnTo, await ctx.tokens.issue(user.id)), 302);
  });

  app.get('/register', PUBLIC, async (_request, reply) =>
    page(reply, 'Create an account', '<p>Accounts on this local server come from invitations. Ask a company admin to invite you from Users &amp; Roles, then sign in with your e-mail address.</p><p><a href="/login">Back to sign-in</a></p>'),
  );

  app.get('/applications', PUBLIC, async (_request, reply) =>
    page(reply, 'Applications', '<ul><li><a href="/">Team Chat</a></li></ul>'),
  );

  app.get('/projects/:projectId', PUBLIC, async (request, reply) => {
    const projectId = (request.params as { projectId: string }).projectId;
    const user = await sessionUser(request);
    const project = user
      ? (ctx.db.prepare('SELECT key, name FROM projects WHERE id = ? AND company_id = ?').get(projectId, user.company_id) as
          | { key: string; name: string }
          | undefined)
      : undefined;
    if (!project) return page(reply, 'Project', '<p>Sign in to the web application to see this project.</p>', 404);
    return page(reply, `${project.key} · ${project.name}`, '<p>This is the local stand-in of the Projects application.</p>');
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
