import { useServerCapabilities } from '../serverCapabilities';

/** The server extensions this folder uses; each false when the server doesn't offer it. */
export interface PresenceCapabilities {
  readonly presence: boolean;
  readonly typing: boolean;
}

export function usePresenceCapabilities(): PresenceCapabilities {
  const offered = useServerCapabilities();
  return { presence: offered.presence === true, typing: offered.typing === true };
}
