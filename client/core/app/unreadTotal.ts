import { useSyncExternalStore } from 'react';

// The unread total shown on the Chat entry of the navigation. The chat's
// unread counter writes it; sign-out sets it back to 0.

let total = 0;
const listeners = new Set<() => void>();

export function getUnreadTotal(): number {
  return total;
}

export function setUnreadTotal(next: number): void {
  const value = Number.isFinite(next) && next > 0 ? Math.floor(next) : 0;
  if (value === total) return;
  total = value;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useUnreadTotal(): number {
  return useSyncExternalStore(subscribe, getUnreadTotal, getUnreadTotal);
}
