import { useEffect, useRef } from 'react';
import { endpoints } from '../env/endpoints';
import { tokenStore } from '../session/tokenStore';
import { createRealtimeStream, type RealtimeListener } from './stream';

export { deletedIdOf, messageOf, readMessage, type RealtimeEvent, type StreamAttachment, type StreamAuthor, type StreamMessage } from './events';
export { ACCESS_LOST, type RealtimeListener } from './stream';

const pageStream = createRealtimeStream({
  address: () => `${endpoints.streamUrl}?token=${encodeURIComponent(tokenStore.get() ?? '')}`,
});

/** Listens to the page's event stream; the returned function stops listening. */
export function subscribeRealtime(listener: RealtimeListener): () => void {
  return pageStream.subscribe(listener);
}

/** Hears the page's events while the stream runs for others, without starting it. */
export function watchRealtime(listener: RealtimeListener): () => void {
  return pageStream.watch(listener);
}

/**
 * Listens while the view is mounted, always with the latest `handler`, so a
 * view may pass a new function on every render without resubscribing.
 */
export function useRealtime(handler: RealtimeListener): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => subscribeRealtime((event) => latest.current(event)), []);
}
