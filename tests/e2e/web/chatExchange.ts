import type { Page } from 'playwright-core';

// The other side of a conversation, speaking to the chat server directly, and
// the steps a browser tab takes to sign in through the web application.

export interface ChatPeer {
  readonly id: string;
  readonly token: string;
  call<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
}

export async function signInPeer(apiUrl: string, email: string, signInCode: (email: string) => Promise<string>): Promise<ChatPeer> {
  const post = (path: string, body: unknown) =>
    fetch(`${apiUrl}${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  await post('/auth/otp/request', { email });
  const { token } = (await (await post('/auth/otp/verify', { email, otp: await signInCode(email) })).json()) as { token: string };
  const call = async <T,>(method: string, path: string, body?: unknown): Promise<T> => {
    const response = await fetch(`${apiUrl}${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body !== undefined ? { 'content-type': 'application/json' } : {}) },
      body: body !== undefined ? JSON.stringify(body) : undefined,
    });
    const answer = (await response.json()) as { data?: T; error?: string } & T;
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${answer.error ?? ''}`);
    return (answer.data ?? answer) as T;
  };
  const me = await call<{ id: string }>('GET', '/auth/me');
  return { id: me.id, token, call };
}

/** Signs `tab` in through the web application's sign-in page, starting from the client's address. */
export async function signInTab(tab: Page, clientUrl: string, webUrl: string, email: string, signInCode: (email: string) => Promise<string>): Promise<void> {
  await tab.goto(`${clientUrl}/`);
  await tab.waitForURL((url) => url.href.startsWith(`${webUrl}/login`));
  await tab.getByLabel('Email').fill(email);
  await tab.getByRole('button', { name: 'Send code' }).click();
  await tab.getByLabel('Sign-in code').fill(await signInCode(email));
  await tab.getByRole('button', { name: 'Sign in' }).click();
  await tab.waitForURL((url) => url.href.startsWith(clientUrl));
}

/** Drops files on the element matching `selector` the way a file manager does: enter, over, drop. */
export async function dropFiles(tab: Page, selector: string, files: { name: string; type: string; text: string }[]): Promise<void> {
  await tab.evaluate(
    ({ selector: target, files: list }) => {
      const zone = document.querySelector(target)!;
      const transfer = new DataTransfer();
      for (const file of list) transfer.items.add(new File([file.text], file.name, { type: file.type }));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
    },
    { selector, files },
  );
}
