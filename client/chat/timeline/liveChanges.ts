import type { ChatMessage } from '../records';

// The changes the event stream makes to an open conversation, applied to a
// list of its messages in the server's order. The server stamps each message
// with a `createdAt` that grows with every message it stores, so that order is
// theirs; a stamp shared by two keeps the order they arrived in.

export type LiveChange =
  | { readonly kind: 'append'; readonly message: ChatMessage }
  | { readonly kind: 'replace'; readonly message: ChatMessage }
  | { readonly kind: 'remove'; readonly ids: readonly string[] };

const stamp = (message: ChatMessage) => Date.parse(message.createdAt);

/** `message` in its place by `createdAt`; the list itself when it has the message already. */
function inserted(list: readonly ChatMessage[], message: ChatMessage): readonly ChatMessage[] {
  if (list.some((known) => known.id === message.id)) return list;
  let at = list.length;
  while (at > 0 && stamp(list[at - 1]!) > stamp(message)) at -= 1;
  return [...list.slice(0, at), message, ...list.slice(at)];
}

/** An edit older than the version held (a page read after a later edit) changes nothing. */
const olderEdit = (incoming: ChatMessage, held: ChatMessage) =>
  held.editedAt !== null && (incoming.editedAt === null || Date.parse(incoming.editedAt) < Date.parse(held.editedAt));

/** The list after `change`; the same array when nothing changed. */
export function applyChange(list: readonly ChatMessage[], change: LiveChange): readonly ChatMessage[] {
  switch (change.kind) {
    case 'append':
      return inserted(list, change.message);
    case 'replace': {
      const { message } = change;
      const held = list.find((known) => known.id === message.id);
      if (held === undefined || olderEdit(message, held)) return list;
      return list.map((known) => (known.id === message.id ? message : known));
    }
    case 'remove': {
      const gone = new Set(change.ids);
      return list.some((known) => gone.has(known.id)) ? list.filter((known) => !gone.has(known.id)) : list;
    }
  }
}

/** A page fetched from the server with the changes that arrived while it was on its way. */
export function mergeArrived(page: readonly ChatMessage[], arrived: readonly LiveChange[]): readonly ChatMessage[] {
  return arrived.reduce(applyChange, page);
}
