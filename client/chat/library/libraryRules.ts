import type { LibraryFilter } from '../../core/transport/catalogue';
import { isolateName } from '../ui/isolate';
import { isImage } from '../viewers/attachmentKinds';

// The Library's decisions without the page: what a load asks for, how a page
// joins the list, and what a card and its questions say.

export interface LibraryItem {
  readonly id: string;
  readonly fileName: string;
  readonly mimeType: string;
  readonly sizeBytes: number;
  readonly fileUrl: string;
  readonly createdAt: string;
  /** Null: uploaded into the Library and not shared yet. */
  readonly channelId: string | null;
  readonly sharedBy: { readonly id: string; readonly fullName: string } | null;
}

export type LibraryKind = 'image' | 'file' | null;

export const SEARCH_SETTLE_MS = 300;

/** The query of one load: `kind`, `q` and `before` in that order, each left out when empty. */
export function libraryQuery(kind: LibraryKind, search: string, before: string | null): LibraryFilter {
  return { kind: kind ?? undefined, q: search.trim() || undefined, before: before ?? undefined };
}

/**
 * The list after a load: the first page replaces it; a further page is
 * appended without the items whose stored file is listed already (one file
 * shared into several conversations shows once per page boundary).
 */
export function joinPage(current: readonly LibraryItem[] | null, page: readonly LibraryItem[], appending: boolean): readonly LibraryItem[] {
  if (!appending || current === null) return page;
  const listed = new Set(current.map((item) => item.fileUrl));
  return [...current, ...page.filter((item) => !listed.has(item.fileUrl))];
}

/** Every item of another stored file: a deletion removes the file wherever it was listed. */
export const withoutFile = (items: readonly LibraryItem[], fileUrl: string) => items.filter((item) => item.fileUrl !== fileUrl);

export const isOwn = (item: LibraryItem, self: string) => item.sharedBy?.id === self;

export const canDelete = (item: LibraryItem, self: string, role: string) => isOwn(item, self) || role === 'SUPER_ADMIN';

/** Who shared it and where: "You · Design", "Grace Hopper", "You · Only you · not shared yet". */
export function sharerLine(item: LibraryItem, self: string, names: ReadonlyMap<string, string>): { text: string; where: string | null } {
  const who = isOwn(item, self) ? 'You' : (item.sharedBy?.fullName ?? 'Unknown');
  const where = item.channelId === null ? 'Only you · not shared yet' : (names.get(item.channelId) ?? null);
  return { text: where === null ? who : `${who} · ${where}`, where };
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();

/** "Mar 5, 2024" in English. Making a format is far slower than using one, and every card shows a date. */
export function dateText(iso: string, locale?: string): string {
  const key = locale ?? '';
  let format = dateFormats.get(key);
  if (format === undefined) {
    format = new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric', year: 'numeric' });
    dateFormats.set(key, format);
  }
  return format.format(new Date(iso));
}

const noun = (item: LibraryItem) => (isImage(item.mimeType) ? 'image' : 'file');

/** The question before a deletion, saying what the server removes: the user's own shares, or the file everywhere. */
export function deleteQuestion(item: LibraryItem, self: string) {
  const quoted = `"${isolateName(item.fileName)}"`;
  return {
    title: `Delete this ${noun(item)}?`,
    message: isOwn(item, self)
      ? `${quoted} will be removed from your Library and from every chat you sent it to, for everyone. This can't be undone.`
      : `${quoted} will be removed from every chat and Library in your company, for everyone. This can't be undone.`,
    confirmLabel: 'Delete',
    danger: true,
  } as const;
}

export const deleteFailedTitle = (item: LibraryItem) => `Couldn't delete the ${noun(item)}`;

export const emptyText = (settledSearch: string) =>
  settledSearch !== '' ? `Nothing matches "${settledSearch}".` : 'Nothing here yet — drag images or files anywhere in the app, or send them in a chat.';
