import { useEffect, useState } from 'react';
import { capabilities as capabilityCalls } from '../core/transport/catalogue';

/** The chat server's extensions by name, true where offered; empty for a server without the answer. */
export type ServerCapabilities = Readonly<Record<string, boolean>>;

const NONE: ServerCapabilities = {};
let asked: Promise<ServerCapabilities> | null = null;

const read = (answer: unknown): ServerCapabilities =>
  typeof answer === 'object' && answer !== null
    ? Object.fromEntries(Object.entries(answer).filter(([, offered]) => offered === true).map(([name]) => [name, true]))
    : NONE;

/** Asked once a page for every feature that depends on it; a failed question is asked again next time, a 404 means none. */
export function serverCapabilities(): Promise<ServerCapabilities> {
  asked ??= capabilityCalls.get().then(read, (error: unknown) => {
    if ((error as { status?: unknown }).status !== 404) asked = null;
    return NONE;
  });
  return asked;
}

/** What the server offers, none until it has answered. */
export function useServerCapabilities(): ServerCapabilities {
  const [offered, setOffered] = useState(NONE);
  useEffect(() => {
    let live = true;
    void serverCapabilities().then((answer) => live && setOffered(answer));
    return () => {
      live = false;
    };
  }, []);
  return offered;
}
