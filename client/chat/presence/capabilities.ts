import { useEffect, useState } from 'react';
import { capabilities as capabilityCalls } from '../../core/transport/catalogue';

/** The server extensions this folder uses; each false when the server doesn't offer it (or answers 404). */
export interface PresenceCapabilities {
  readonly presence: boolean;
  readonly typing: boolean;
}

const NONE: PresenceCapabilities = { presence: false, typing: false };
let asked: Promise<PresenceCapabilities> | null = null;

/** Asked once a page; a failed question is asked again next time, a 404 means none. */
export function presenceCapabilities(): Promise<PresenceCapabilities> {
  asked ??= capabilityCalls.get<Record<string, unknown>>().then(
    (offered) => ({ presence: offered?.presence === true, typing: offered?.typing === true }),
    (error: unknown) => {
      if ((error as { status?: unknown }).status === 404) return NONE;
      asked = null;
      return NONE;
    },
  );
  return asked;
}

/** What the server offers, none until it has answered. */
export function usePresenceCapabilities(): PresenceCapabilities {
  const [offered, setOffered] = useState(NONE);
  useEffect(() => {
    let live = true;
    void presenceCapabilities().then((answer) => live && setOffered(answer));
    return () => {
      live = false;
    };
  }, []);
  return offered;
}
