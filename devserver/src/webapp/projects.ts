import Fastify, { type FastifyInstance } from 'fastify';
import type { AppContext } from '../context.js';
import { PUBLIC } from '../auth/access.js';
import { escapeHtml, page } from './page.js';
import { projectView } from './projectView.js';
import { sessionUser, setSession } from './session.js';

export interface ProjectPagesOptions {
  /** The origin these pages are served on as it was bound, never taken from a request header. */
  selfOrigin: () => string;
  /** The address of the web application stand-in's sign-in page, which takes a `return` address. */
  signInPage: () => string;
}

/**
 * The Projects application's page of a project, for its members: a browser without a stand-in
 * session (the system browser a desktop link opens, say) signs in first and comes back here.
 */
export function registerProjectPages(app: FastifyInstance, ctx: AppContext, options: ProjectPagesOptions): void {
  app.get('/projects/:projectId', PUBLIC, async (request, reply) => {
    const { projectId } = request.params as { projectId: string };
    const path = `/projects/${encodeURIComponent(projectId)}`;
    const handed = (request.query as { token?: unknown }).token;
    if (typeof handed === 'string') {
      // The sign-in hands its token back in the address. It becomes this browser's session (a
      // cookie of another host name, 127.0.0.1 for localhost, would not reach this page), and the
      // address is reloaded without it so the token stays out of history and Referer headers.
      if (await ctx.tokens.verify(handed)) setSession(reply, handed);
      return reply.redirect(path, 303);
    }
    const signIn = `${options.signInPage()}?return=${encodeURIComponent(options.selfOrigin() + path)}`;
    const user = await sessionUser(ctx, request);
    if (!user) return reply.redirect(signIn, 302);
    const view = projectView(ctx, projectId, user.company_id);
    if (view) return page(reply, view.title, view.body);
    // Signed in, so no way back to the sign-in page unasked: that would go round in a circle.
    return page(
      reply,
      'Project not found',
      `<p>This project doesn’t exist or belongs to another company.</p><p><a href="${escapeHtml(signIn)}">Sign in with another account</a></p>`,
      404,
    );
  });
}

/** The Projects stand-in on a port of its own, where the client in a browser tab links to it. */
export function createProjectsApp(ctx: AppContext, options: ProjectPagesOptions): FastifyInstance {
  const app = Fastify({ logger: false, forceCloseConnections: true });
  void app.register(async (scope) => registerProjectPages(scope, ctx, options));
  app.setNotFoundHandler((_request, reply) => page(reply, 'Page not found', '<p>The Projects stand-in has project pages only.</p>', 404));
  return app;
}
