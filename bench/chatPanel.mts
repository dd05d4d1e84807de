// What the chat benchmarks share: a user signed in through the local chat
// server's test sign-in, and the desktop host's object as the panel sees it.
import type { DevServer } from '../devserver/src/server.ts';

export interface Peer {
  id: string;
  token: string;
  call<T>(method: string, route: string, body?: unknown): Promise<T>;
}

export async function signIn(server: DevServer, email: string): Promise<Peer> {
  const post = (route: string, body: unknown) =>
    fetch(`${server.url}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  await post('/auth/otp/request', { email });
  const { code } = (await (await fetch(`${server.url}/test/sign-in-code?email=${encodeURIComponent(email)}`)).json()) as { code: string };
  const { token } = (await (await post('/auth/otp/verify', { email, otp: code })).json()) as { token: string };
  const call = async <T,>(method: string, route: string, body?: unknown): Promise<T> => {
    const response = await fetch(`${server.url}${route}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body !== undefined ? { 'content-type': 'application/json' } : {}) },
      body: body !== undefined ? JSON.stringify(body) : undefined,
    });
    if (!response.ok) throw new Error(`${method} ${route}: ${response.status}`);
    const answer = (await response.json()) as { data?: T } & T;
    return (answer.data ?? answer) as T;
  };
  return { id: (await call<{ id: string }>('GET', '/auth/me')).id, token, call };
}

/** The desktop host's object as the panel sees it, with the panel opened at once, and the user's token stored. */
export const hostStandIn = (token: string) => `(() => {
  localStorage.setItem('zelvo_token', ${JSON.stringify(token)});
  window.__ZELVO_HOST__ = {
    invoke: async () => null,
    listen: async (event, handler) => {
      if (event === 'panel:open') setTimeout(() => handler({ originX: 0, originY: 0 }), 0);
      return () => undefined;
    },
    ready: Promise.resolve(),
  };
})();`;
