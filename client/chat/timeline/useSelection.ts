import { useCallback, useEffect, useMemo, useState } from 'react';
import type { ChatMessage } from '../records';

/** Selection mode of the timeline: only own messages can be picked. */
export function useSelection(messages: readonly ChatMessage[] | null, self: string, conversationId: string | null) {
  const [selecting, setSelecting] = useState(false);
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());

  const ownIds = useMemo(() => (messages ?? []).filter((message) => message.author.id === self).map((message) => message.id), [messages, self]);

  // Another conversation ends the mode.
  useEffect(() => {
    setSelecting(false);
    setPicked(new Set());
  }, [conversationId]);

  // Own messages that left the timeline leave the picks.
  useEffect(() => {
    setPicked((current) => {
      const still = new Set(ownIds);
      const kept = [...current].filter((id) => still.has(id));
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [ownIds]);

  const start = useCallback(() => {
    setPicked(new Set());
    setSelecting(true);
  }, []);
  const stop = useCallback(() => {
    setSelecting(false);
    setPicked(new Set());
  }, []);
  const toggle = useCallback((id: string) => {
    setPicked((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  }, []);
  const allPicked = ownIds.length > 0 && ownIds.every((id) => picked.has(id));
  const toggleAll = useCallback(() => setPicked(allPicked ? new Set() : new Set(ownIds)), [allPicked, ownIds]);

  return { selecting, picked, hasOwn: ownIds.length > 0, allPicked, start, stop, toggle, toggleAll };
}

export type Selection = ReturnType<typeof useSelection>;
