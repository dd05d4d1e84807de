import type { KeptCollection } from '../../core/session/keptRecords';
import type { Attachment } from '../records';

// What the user has written and attached in each conversation and not sent,
// without React. Every change is kept on the device at once, so a draft
// outlives a change of conversation, a reload and a restart; an empty draft
// is removed.

export interface Draft {
  readonly text: string;
  readonly attachments: readonly Attachment[];
}

export interface KeptDraft extends Draft {
  readonly channelId: string;
}

export const EMPTY_DRAFT: Draft = { text: '', attachments: [] };

export const isEmptyDraft = (draft: Draft) => draft.text.trim() === '' && draft.attachments.length === 0;

/** The draft once `sent` has gone out: only what was sent is taken away, anything added meanwhile stays. */
export function draftAfterSend(draft: Draft, sent: { readonly text: string; readonly attachmentIds: readonly string[] }): Draft {
  const gone = new Set(sent.attachmentIds);
  return {
    text: draft.text === sent.text ? '' : draft.text,
    attachments: draft.attachments.filter((attachment) => !gone.has(attachment.id)),
  };
}

export interface DraftStore {
  /** Settles when the kept drafts are loaded. */
  readonly ready: Promise<void>;
  get(channelId: string): Draft;
  /** Every non-empty draft by conversation; a new map after each change. */
  all(): ReadonlyMap<string, Draft>;
  subscribe(listener: () => void): () => void;
  setText(channelId: string, text: string): void;
  attach(channelId: string, attachments: readonly Attachment[]): void;
  unattach(channelId: string, index: number): void;
  /** Takes out what went with a send. */
  sent(channelId: string, sent: { readonly text: string; readonly attachmentIds: readonly string[] }): void;
}

const isKeptDraft = (value: unknown): value is KeptDraft => {
  if (typeof value !== 'object' || value === null) return false;
  const draft = value as Record<string, unknown>;
  return typeof draft.channelId === 'string' && typeof draft.text === 'string' && Array.isArray(draft.attachments);
};

export function createDraftStore(kept: KeptCollection<KeptDraft>): DraftStore {
  let drafts: ReadonlyMap<string, Draft> = new Map();
  const touched = new Set<string>();
  const listeners = new Set<() => void>();

  const change = (channelId: string, next: (draft: Draft) => Draft) => {
    const draft = next(drafts.get(channelId) ?? EMPTY_DRAFT);
    const map = new Map(drafts);
    touched.add(channelId);
    if (isEmptyDraft(draft)) {
      if (!map.delete(channelId)) return;
      void kept.remove(channelId).catch(() => undefined);
    } else {
      map.set(channelId, draft);
      void kept.put(channelId, { channelId, text: draft.text, attachments: draft.attachments }).catch(() => undefined);
    }
    drafts = map;
    for (const listener of [...listeners]) listener();
  };

  const ready = kept
    .all()
    .catch(() => [])
    .then((stored) => {
      const map = new Map(drafts);
      // A conversation written in before the kept drafts arrived keeps what was written.
      for (const draft of stored.filter(isKeptDraft)) {
        if (!touched.has(draft.channelId)) map.set(draft.channelId, { text: draft.text, attachments: draft.attachments });
      }
      drafts = map;
      for (const listener of [...listeners]) listener();
    });

  return {
    ready,
    get: (channelId) => drafts.get(channelId) ?? EMPTY_DRAFT,
    all: () => drafts,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setText: (channelId, text) => change(channelId, (draft) => ({ ...draft, text })),
    attach: (channelId, attachments) => change(channelId, (draft) => ({ ...draft, attachments: [...draft.attachments, ...attachments] })),
    unattach: (channelId, index) => change(channelId, (draft) => ({ ...draft, attachments: draft.attachments.filter((_, at) => at !== index) })),
    sent: (channelId, sent) => change(channelId, (draft) => draftAfterSend(draft, sent)),
  };
}
