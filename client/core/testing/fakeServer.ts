import { vi } from 'vitest';

// A stand-in for the chat server behind `fetch`: answers by method and path,
// and keeps every request for the test to read.

export interface SeenRequest {
  readonly method: string;
  readonly path: string;
  readonly headers: Record<string, string>;
  readonly body: unknown;
}

type Answer = Response | Promise<Response> | (() => Response | Promise<Response>);

export interface FakeServer {
  readonly requests: SeenRequest[];
  /** Answers `METHOD /path` (path without the query is matched too). */
  on(route: string, answer: Answer): void;
  /** The requests made to `METHOD /path`. */
  requestsTo(route: string): SeenRequest[];
}

/** Replaces `fetch` until `vi.unstubAllGlobals()`; unknown routes answer 404. */
export function stubChatServer(): FakeServer {
  const routes = new Map<string, Answer>();
  const requests: SeenRequest[] = [];
  const origin = __ZELVO_SETTINGS__.apiOrigin;

  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input));
      const method = init.method ?? 'GET';
      const path = url.origin === origin ? `${url.pathname}${url.search}` : url.href;
      let body: unknown = init.body;
      if (typeof body === 'string') {
        try {
          body = JSON.parse(body);
        } catch {
          // keep the text
        }
      }
      requests.push({ method, path, headers: { ...(init.headers as Record<string, string> | undefined) }, body });
      const answer = routes.get(`${method} ${path}`) ?? routes.get(`${method} ${url.pathname}`);
      if (answer === undefined) return Response.json({ error: 'Not found.' }, { status: 404 });
      const response = typeof answer === 'function' ? await answer() : await answer;
      return response.clone();
    }),
  );

  return {
    requests,
    on(route, answer) {
      routes.set(route, answer);
    },
    requestsTo(route) {
      const [method, path] = route.split(' ');
      return requests.filter((request) => request.method === method && (request.path === path || request.path.split('?')[0] === path));
    },
  };
}
