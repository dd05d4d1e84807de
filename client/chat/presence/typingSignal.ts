/** A typing signal goes at most this often while keys are pressed in one conversation. */
export const TYPING_SIGNAL_MS = 3_000;

/**
 * Sends the typing signal for a conversation on a change of the composer's text, at most every
 * 3 s per conversation; a failed signal is let go (the next keys send another). A message sent
 * ends the others' indicator, so the next key after it signals again at once.
 */
export function createTypingSignal(send: (channelId: string) => Promise<unknown>, now: () => number = Date.now) {
  const lastSent = new Map<string, number>();
  return {
    changed(channelId: string): void {
      const at = now();
      const last = lastSent.get(channelId);
      if (last !== undefined && at - last < TYPING_SIGNAL_MS) return;
      lastSent.set(channelId, at);
      send(channelId).catch(() => undefined);
    },
    sent(channelId: string): void {
      lastSent.delete(channelId);
    },
  };
}
