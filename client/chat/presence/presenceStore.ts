import { useSyncExternalStore } from 'react';
import type { Presence } from '../../core/ui/Avatar';
import type { Channel } from '../records';

const PRESENCES: readonly string[] = ['active', 'away', 'offline'];
export const isPresence = (value: unknown): value is Presence => typeof value === 'string' && PRESENCES.includes(value);

/** The presence of the members who share a conversation with the user; empty where the server offers none. */
function createPresenceStore() {
  let states: ReadonlyMap<string, Presence> = new Map();
  const listeners = new Set<() => void>();
  const changed = (next: ReadonlyMap<string, Presence>) => {
    states = next;
    for (const listener of listeners) listener();
  };
  return {
    /** Every state at once, read leniently: anything odd is left out. */
    replace(answer: unknown): void {
      const next = new Map<string, Presence>();
      if (typeof answer === 'object' && answer !== null) {
        for (const [userId, state] of Object.entries(answer)) if (isPresence(state)) next.set(userId, state);
      }
      changed(next);
    },
    set(userId: string, state: Presence): void {
      if (states.get(userId) === state) return;
      changed(new Map(states).set(userId, state));
    },
    clear: () => changed(new Map()),
    states: () => states,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const presenceStore = createPresenceStore();

/** The presence of every member known, updated as it changes. */
export function usePresences(): ReadonlyMap<string, Presence> {
  return useSyncExternalStore(presenceStore.subscribe, presenceStore.states);
}

/** The other person of a direct conversation, whose presence its picture shows; null for a group. */
export function directPartner(channel: Channel, self: string): string | null {
  if (channel.type !== 'DIRECT') return null;
  return channel.members.find((member) => member.id !== self)?.id ?? null;
}
