import { environment } from './environment';

// The few host commands the core needs before the desktop bridge takes over.
// Outside the desktop host every call resolves and does nothing.

export async function invokeHost(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const host = environment.isDesktop ? window.__ZELVO_HOST__ : undefined;
  if (host === undefined) return undefined;
  return host.invoke(command, args);
}
