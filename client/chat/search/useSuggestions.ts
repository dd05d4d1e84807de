import { useEffect, useMemo, useState } from 'react';
import { users as userCalls } from '../../core/transport/catalogue';
import { displayName } from '../conversations/channelText';
import type { UserRecord } from '../conversations/newConversation';
import type { Channel } from '../records';
import { startsWithTyped, type Completion } from './searchQuery';

/** At most this many completions are offered at a time. */
const MAX_SUGGESTIONS = 6;

export interface Suggestion {
  /** What is written as the filter's value. */
  readonly value: string;
  /** What the option shows (the e-mail beside a member's name). */
  readonly detail: string | null;
}

const isMember = (value: unknown): value is UserRecord =>
  typeof value === 'object' && value !== null && typeof (value as UserRecord).id === 'string' && typeof (value as UserRecord).fullName === 'string';

/**
 * Completions for the filter value being typed: the company's members for
 * `from:` (read once, when first wanted) and the user's conversations for `in:`.
 */
export function useSuggestions(completion: Completion | null, conversations: readonly Channel[] | null, self: string): readonly Suggestion[] {
  const [members, setMembers] = useState<readonly UserRecord[] | null>(null);
  const wantsMembers = completion?.filter === 'from' && members === null;
  useEffect(() => {
    if (!wantsMembers) return;
    let live = true;
    userCalls.list().then(
      (list) => {
        if (live) setMembers(Array.isArray(list) ? list.filter(isMember) : []);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [wantsMembers]);

  return useMemo(() => {
    if (completion === null) return [];
    if (completion.filter === 'from') {
      return (members ?? [])
        .filter((member) => startsWithTyped(completion.typed, member.fullName, member.email))
        .slice(0, MAX_SUGGESTIONS)
        .map((member) => ({ value: member.fullName, detail: member.email }));
    }
    const titles = [...new Set((conversations ?? []).map((channel) => displayName(channel, self)))];
    return titles
      .filter((title) => startsWithTyped(completion.typed, title))
      .slice(0, MAX_SUGGESTIONS)
      .map((title) => ({ value: title, detail: null }));
  }, [completion, members, conversations, self]);
}
