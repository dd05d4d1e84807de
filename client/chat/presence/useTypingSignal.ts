import { useMemo } from 'react';
import { typing as typingCalls } from '../../core/transport/catalogue';
import { usePresenceCapabilities } from './capabilities';
import { createTypingSignal } from './typingSignal';

/** What the composer calls when its text changes, and when a message goes; nothing where the server offers no typing. */
export function useTypingSignal(): { changed: (channelId: string) => void; sent: (channelId: string) => void } {
  const offered = usePresenceCapabilities().typing;
  const signal = useMemo(() => createTypingSignal((channelId) => typingCalls.signal(channelId)), []);
  return useMemo(() => (offered ? signal : { changed: () => undefined, sent: () => undefined }), [offered, signal]);
}
