import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useDialog } from '../../core/dialogs';
import { useSession } from '../../core/session/SessionProvider';
import type { SessionUser } from '../../core/session/user';
import { attachments, channels } from '../../core/transport/catalogue';
import { InlineSpinner } from '../../core/ui/Spinner';
import { ProgressList } from '../composer/ProgressList';
import { displayName } from '../conversations/channelText';
import type { Channel } from '../records';
import { errorText } from '../ui/errorText';
import { isImage, type FileRecord } from '../viewers/attachmentKinds';
import { useDownloads } from '../viewers/downloads';
import { OpenDocument } from '../viewers/OpenDocument';
import { PhotoViewer, type Photo } from '../viewers/PhotoViewer';
import { LibraryCard, type CardAction } from './LibraryCard';
import { canDelete, dateText, deleteFailedTitle, deleteQuestion, emptyText, type LibraryItem, type LibraryKind } from './libraryRules';
import { libraryUploads } from './libraryUploads';
import { ShareDialog } from './ShareDialog';
import { useLibrary } from './useLibrary';
import styles from './Library.module.css';

const TABS: readonly (readonly [string, LibraryKind])[] = [
  ['All', null],
  ['Images', 'image'],
  ['Files', 'file'],
];

/** The Library: every picture and file from the user's conversations and their own uploads, newest first. */
export function LibraryPage() {
  const { user } = useSession();
  return user === null ? null : <LibraryFor user={user} />;
}

function LibraryFor({ user }: { user: SessionUser }) {
  const self = user.id;
  const dialogs = useDialog();
  const state = useLibrary();
  const { items } = state;
  const { progress: downloads, download } = useDownloads(dialogs);
  const [names, setNames] = useState<ReadonlyMap<string, string>>(new Map());
  const [photoIndex, setPhotoIndex] = useState<number | null>(null);
  const [openedDocument, setOpenedDocument] = useState<FileRecord | null>(null);
  const [sharing, setSharing] = useState<LibraryItem | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);

  // The active conversations' names, once; a failure leaves the map empty.
  useEffect(() => {
    let live = true;
    channels.list<Channel[]>().then(
      (list) => live && Array.isArray(list) && setNames(new Map(list.map((channel) => [channel.id, displayName(channel, self)]))),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [self]);

  const images = useMemo(() => (items ?? []).filter((item) => isImage(item.mimeType)), [items]);
  const photos = useMemo<Photo[]>(
    () => images.map((item) => ({ id: item.id, src: item.fileUrl, alt: item.fileName, caption: `${item.sharedBy?.fullName ?? 'Unknown'} · ${dateText(item.createdAt)}` })),
    [images],
  );

  const { dropFile } = state;
  const remove = useCallback(
    async (item: LibraryItem) => {
      if (!(await dialogs.confirm(deleteQuestion(item, self)))) return;
      setDeletingId(item.id);
      try {
        await attachments.remove(item.id);
        dropFile(item.fileUrl);
        setPhotoIndex(null);
      } catch (error) {
        void dialogs.alert({ title: deleteFailedTitle(item), message: errorText(error, 'Please try again.') });
      } finally {
        setDeletingId(null);
      }
    },
    [dialogs, self, dropFile],
  );

  const imagesNow = useRef(images);
  imagesNow.current = images;
  const onAction = useCallback(
    (action: CardAction, item: LibraryItem) => {
      switch (action) {
        case 'open':
          if (isImage(item.mimeType)) setPhotoIndex(imagesNow.current.indexOf(item));
          else setOpenedDocument(item);
          return;
        case 'download':
          void download(item);
          return;
        case 'share':
          setSharing(item);
          return;
        case 'delete':
          void remove(item);
      }
    },
    [download, remove],
  );

  return (
    <div className={styles.page}>
      <header className={styles.head}>
        <h1 className={styles.title}>Library</h1>
        <p className={styles.intro}>Images and files from your chats and your uploads — drag files anywhere in the app to add them.</p>
      </header>
      <div className={styles.tools}>
        <div className={styles.tabs} role="tablist" aria-label="Filter library">
          {TABS.map(([label, kind]) => (
            <button
              key={label}
              type="button"
              role="tab"
              aria-selected={state.kind === kind}
              className={state.kind === kind ? styles.tabOn : styles.tab}
              onClick={() => state.setKind(kind)}
            >
              {label}
            </button>
          ))}
        </div>
        <input
          className={styles.search}
          type="search"
          aria-label="Search by file name"
          placeholder="Search by file name…"
          value={state.search}
          onChange={(event) => state.setSearch(event.target.value)}
        />
      </div>
      <ProgressList tracker={libraryUploads.tracker} />
      {state.error !== null && (
        <p className={styles.error} role="alert">
          {state.error}
        </p>
      )}
      {items === null ? (
        state.error === null && (
          <div className={styles.state}>
            <InlineSpinner size={22} label="Loading the library" />
          </div>
        )
      ) : items.length === 0 ? (
        <p className={styles.state}>{emptyText(state.settledSearch)}</p>
      ) : (
        <>
          <ul className={styles.grid} aria-label="Library items">
            {items.map((item) => (
              <LibraryCard
                key={item.id}
                item={item}
                self={self}
                names={names}
                deletable={canDelete(item, self, user.role)}
                deleting={deletingId === item.id}
                downloading={downloads.get(item.id)}
                onAction={onAction}
              />
            ))}
          </ul>
          {state.hasMore && (
            <div className={styles.more}>
              <button type="button" className={styles.moreButton} disabled={state.loadingMore} onClick={state.loadMore}>
                {state.loadingMore && <InlineSpinner size={12} />} Load more
              </button>
            </div>
          )}
        </>
      )}
      <PhotoViewer photos={photos} index={photoIndex} onIndex={setPhotoIndex} />
      <OpenDocument file={openedDocument} onClose={() => setOpenedDocument(null)} />
      {sharing !== null && <ShareDialog item={sharing} self={self} onClose={() => setSharing(null)} />}
    </div>
  );
}
