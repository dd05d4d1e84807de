/** How long a typing signal shows without another. */
export const TYPING_SHOWN_MS = 6_000;

export interface Typist {
  readonly userId: string;
  readonly name: string;
}

/**
 * Who is typing in each conversation, from the `typing` events: each signal shows its sender for
 * 6 s from the last one, and their message ends it at once.
 */
export function createTypingWatch(onChange: () => void) {
  const byChannel = new Map<string, Map<string, { name: string; timer: ReturnType<typeof setTimeout> }>>();

  const drop = (channelId: string, userId: string) => {
    const typists = byChannel.get(channelId);
    const typist = typists?.get(userId);
    if (typists === undefined || typist === undefined) return;
    clearTimeout(typist.timer);
    typists.delete(userId);
    if (typists.size === 0) byChannel.delete(channelId);
    onChange();
  };

  return {
    heard(channelId: string, userId: string, name: string): void {
      let typists = byChannel.get(channelId);
      if (typists === undefined) {
        typists = new Map();
        byChannel.set(channelId, typists);
      }
      const known = typists.get(userId);
      if (known !== undefined) clearTimeout(known.timer);
      // Kept in its first place, so the names don't swap while both type.
      typists.set(userId, { name, timer: setTimeout(() => drop(channelId, userId), TYPING_SHOWN_MS) });
      if (known === undefined) onChange();
    },
    messageArrived: drop,
    typists(channelId: string): Typist[] {
      return [...(byChannel.get(channelId) ?? [])].map(([userId, { name }]) => ({ userId, name }));
    },
    stop(): void {
      for (const typists of byChannel.values()) for (const { timer } of typists.values()) clearTimeout(timer);
      byChannel.clear();
    },
  };
}

export type TypingWatch = ReturnType<typeof createTypingWatch>;
