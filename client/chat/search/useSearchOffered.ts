import { useEffect, useState } from 'react';
import { capabilities } from '../../core/transport/catalogue';

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/**
 * Whether the chat server offers message search, as its capabilities answer
 * says; false until it has said so, and for a server without that answer
 * (or one that fails): the search field is hidden then.
 */
export function useSearchOffered(): boolean {
  const [offered, setOffered] = useState(false);
  useEffect(() => {
    let live = true;
    capabilities.get().then(
      (answer) => {
        if (live) setOffered(isObject(answer) && answer.search === true);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return offered;
}
