import Fastify, { type FastifyInstance } from 'fastify';
import type { AppContext } from '../context.js';
import { PUBLIC } from '../auth/access.js';
import { escapeHtml, page } from './page.js';
import { projectView } from './projectView.js';
import { activeUser } from '../users/active.js';
import { CODE_PARAM, handOffCodes, randomValue, sameValue, STATE_PARAM } from './handOff.js';
import { endPendingSignIn, pendingSignIn, sessionUser, setPendingSignIn, setSession } from './session.js';

export interface ProjectPagesOptions {
  /** The origin these pages are served on as it was bound, never taken from a request header. */
  selfOrigin: () => string;
  /** The address of the web application stand-in's sign-in page, which takes a `return` address. */
  signInPage: () => string;
}

/**
 * The Projects application's page of a project, for its members: a browser without a stand-in
 * session (the system browser a desktop link opens, say) signs in first and comes back here. It
 * comes back signed in by the stand-in's session cookie where that reaches this page (the same
 * host name), else through a one-time code bound to the state this browser kept when it left
 * (`handOff.ts`). Nothing in an address signs a browser in by itself: a token there is ignored.
 */
export function registerProjectPages(app: FastifyInstance, ctx: AppContext, options: ProjectPagesOptions): void {
  app.get('/projects/:projectId', PUBLIC, async (request, reply) => {
    const { projectId } = request.params as { projectId: string };
    const path = `/projects/${encodeURIComponent(projectId)}`;
    const query = request.query as Record<string, unknown>;
    if (['token', CODE_PARAM, STATE_PARAM].some((name) => name in query)) {
      const [code, state, kept] = [query[CODE_PARAM], query[STATE_PARAM], pendingSignIn(request)];
      if (typeof code === 'string' && typeof state === 'string' && kept !== undefined && sameValue(kept, state)) {
        const userId = handOffCodes(ctx).redeem(code, state, options.selfOrigin());
        if (userId !== null && activeUser(ctx, userId)) setSession(reply, await ctx.tokens.issue(userId));
        endPendingSignIn(reply);
      }
      // Reloaded without them, so the one-time values stay out of history and Referer headers.
      return reply.redirect(path, 303);
    }
    const user = await sessionUser(ctx, request);
    const signIn = (state: string) =>
      `${options.signInPage()}?return=${encodeURIComponent(`${options.selfOrigin()}${path}?${STATE_PARAM}=${state}`)}`;
    if (!user) {
      const state = randomValue();
      setPendingSignIn(reply, state);
      return reply.redirect(signIn(state), 302);
    }
    const view = projectView(ctx, projectId, user.company_id);
    if (view) return page(reply, view.title, view.body);
    // Signed in, so no way back to the sign-in page unasked: that would go round in a circle.
    const state = randomValue();
    setPendingSignIn(reply, state);
    return page(
      reply,
      'Project not found',
      `<p>This project doesn’t exist or belongs to another company.</p><p><a href="${escapeHtml(signIn(state))}">Sign in with another account</a></p>`,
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
