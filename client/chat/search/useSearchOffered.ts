import { useServerCapabilities } from '../serverCapabilities';

/**
 * Whether the chat server offers message search, as its capabilities answer
 * says; false until it has said so, and for a server without that answer
 * (or one that fails): the search field is hidden then.
 */
export function useSearchOffered(): boolean {
  return useServerCapabilities().search === true;
}
