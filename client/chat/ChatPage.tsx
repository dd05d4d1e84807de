import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLocation } from 'react-router';
import { useCompactLayout } from '../core/app/layoutMode';
import { useDialog } from '../core/dialogs';
import { deletedIdOf, messageOf, useRealtime } from '../core/realtime';
import { useSession } from '../core/session/SessionProvider';
import type { SessionUser } from '../core/session/user';
import { attachments as attachmentCalls, messages as messageCalls } from '../core/transport/catalogue';
import { Composer } from './composer/Composer';
import { EMPTY_DRAFT } from './composer/drafts';
import { createDragZone } from './composer/dragTracking';
import { runUploadBatch } from './composer/uploadBatch';
import { uploadPolicyFor } from './composer/uploadPolicy';
import { createUploadTracker } from './composer/uploadTracker';
import { displayName } from './conversations/channelText';
import { useConversationDialogs } from './conversations/ConversationDialogs';
import { ConversationList } from './conversations/ConversationList';
import { setChatPageListening, takeOpenRequest } from './conversations/openConversation';
import { MessageSearch, SearchFrame, useSearchOffered, type SearchHit } from './search';
import { ThreadHeader } from './conversations/ThreadHeader';
import { useConversations } from './conversations/useConversations';
import { slowDownText, useDrafts, useOutbox } from './outbox/hooks';
import { draftsFor, onDelivered, outboxFor } from './outbox/userOutbox';
import { TypingLine, useTypingSignal } from './presence';
import type { Attachment } from './records';
import { deleteInBatches, deleteManyTitle, notDeletedTitle } from './timeline/bulkDelete';
import type { RowActions } from './timeline/MessageRow';
import { SelectionBar } from './timeline/SelectionBar';
import { Timeline } from './timeline/Timeline';
import { useSelection } from './timeline/useSelection';
import { useTimeline } from './timeline/useTimeline';
import { MenuIcon } from './ui/chatIcons';
import type { FileRecord } from './viewers/attachmentKinds';
import { useDownloads } from './viewers/downloads';
import { OpenDocument } from './viewers/OpenDocument';
import { PhotoViewer } from './viewers/PhotoViewer';
import { timelinePhotos } from './viewers/timelinePhotos';
import styles from './conversations/ChatPage.module.css';

const messageOfError = (error: unknown) => (error instanceof Error && error.message !== '' ? error.message : null);

/** The conversation asked for by the address (`?channel=`) or by an open request made before the page started. */
function useRequestedAtStart(): string | null {
  const { search } = useLocation();
  const [requested] = useState(() => new URLSearchParams(search).get('channel') || takeOpenRequest());
  return requested;
}

/** The chat page for a signed-in user: the conversation list beside (or over) the thread. */
export function ChatPage() {
  const { user } = useSession();
  return user === null ? null : <ChatPageFor user={user} />;
}

function ChatPageFor({ user }: { user: SessionUser }) {
  const self = user.id;
  const dialogs = useDialog();
  const compact = useCompactLayout();
  const conversations = useConversations(useRequestedAtStart());
  const { selectedId, selected } = conversations;
  const timeline = useTimeline(selectedId);
  const selection = useSelection(timeline.messages, self, selectedId);
  const { progress: downloads, download } = useDownloads(dialogs);
  // The viewers: the photo viewer over the conversation's pictures, closed with a change of conversation.
  const photos = useMemo(() => timelinePhotos(timeline.messages ?? []), [timeline.messages]);
  const [photoIndex, setPhotoIndex] = useState<number | null>(null);
  const [openedDocument, setOpenedDocument] = useState<FileRecord | null>(null);
  useEffect(() => setPhotoIndex(null), [selectedId]);
  const photosNow = useRef(photos);
  photosNow.current = photos;

  // Realtime: the timeline changes in place; the list reloads for the server's counts and order (once per burst).
  useRealtime((event) => {
    const open = conversations.current().selectedId;
    switch (event.type) {
      case 'message': {
        const message = messageOf(event);
        const inOpen = message !== null && message.channelId === open;
        if (inOpen) timeline.append(message);
        conversations.refresh({ readFirst: inOpen });
        return;
      }
      case 'message_edited': {
        const message = messageOf(event);
        if (message !== null) timeline.replace(message);
        return;
      }
      case 'message_deleted': {
        const id = deletedIdOf(event);
        if (id !== null) timeline.remove([id]);
        return;
      }
      case 'channel_created':
      case 'channel_updated':
      case 'members_updated':
        conversations.refresh();
        return;
      case 'reconnected':
        conversations.refresh();
        timeline.refetch();
        return;
      default:
    }
  });

  // Requests to open a conversation while the page is shown.
  const reload = conversations.reload;
  useEffect(() => {
    setChatPageListening(true);
    const onOpen = (event: Event) => {
      const id = (event as CustomEvent<unknown>).detail;
      if (typeof id === 'string' && id !== '') reload(id);
    };
    window.addEventListener('zelvo:open-channel', onOpen);
    return () => {
      setChatPageListening(false);
      window.removeEventListener('zelvo:open-channel', onOpen);
    };
  }, [reload]);

  // Editing and deleting.
  const [editingId, setEditingId] = useState<string | null>(null);
  const [savingId, setSavingId] = useState<string | null>(null);
  useEffect(() => setEditingId(null), [selectedId]);
  const messagesNow = useRef(timeline.messages);
  messagesNow.current = timeline.messages;

  const actions = useMemo<RowActions>(
    () => ({
      edit: (id) => setEditingId(id),
      cancelEdit: () => setEditingId(null),
      async saveEdit(id, text) {
        const trimmed = text.trim();
        const message = messagesNow.current?.find((known) => known.id === id);
        if (trimmed === '' || message === undefined) return;
        if (trimmed === (message.body ?? '').trim()) {
          setEditingId(null);
          return;
        }
        setSavingId(id);
        try {
          await messageCalls.edit(id, trimmed);
          setEditingId((current) => (current === id ? null : current));
        } catch (error) {
          void dialogs.alert({ title: 'Message not saved', message: messageOfError(error) ?? 'Please try again.' });
        } finally {
          setSavingId(null);
        }
      },
      async remove(id) {
        const confirmed = await dialogs.confirm({ title: 'Delete this message?', message: 'It will be removed for everyone in this chat.', confirmLabel: 'Delete', danger: true });
        if (!confirmed) return;
        try {
          await messageCalls.remove(id);
        } catch (error) {
          void dialogs.alert({ title: "Couldn't delete the message", message: messageOfError(error) ?? 'Please try again.' });
        }
      },
      togglePick: selection.toggle,
      openPhoto: (attachment) => setPhotoIndex(photosNow.current.findIndex((photo) => photo.id === attachment.id)),
      openDocument: setOpenedDocument,
      download: (attachment) => void download(attachment),
    }),
    [dialogs, selection.toggle, download],
  );

  const startSelecting = () => {
    setEditingId(null);
    selection.start();
  };

  const deletePicked = async () => {
    const ids = [...selection.picked];
    if (ids.length === 0) return;
    const confirmed = await dialogs.confirm({
      title: deleteManyTitle(ids.length),
      message: "They will be removed for everyone in this chat. This can't be undone.",
      confirmLabel: 'Delete',
      danger: true,
    });
    if (!confirmed) return;
    const { deleted, failed } = await deleteInBatches(ids, (id) => messageCalls.remove(id));
    timeline.remove(deleted);
    selection.stop();
    if (failed.length > 0) void dialogs.alert({ title: notDeletedTitle(failed.length), message: 'Please try again.' });
  };

  // The composer: each conversation keeps its own draft; a message goes through the outbox and shows at once.
  const drafts = draftsFor(self);
  const allDrafts = useDrafts(drafts);
  const draft = (selectedId !== null ? allDrafts.get(selectedId) : undefined) ?? EMPTY_DRAFT;
  const outbox = outboxFor(self);
  const typing = useTypingSignal();
  const { entries: outboxEntries, slowDown } = useOutbox(outbox);
  const pending = useMemo(() => outboxEntries.filter((entry) => entry.channelId === selectedId), [outboxEntries, selectedId]);
  const pendingActions = useMemo(() => ({ retry: outbox.retry, remove: outbox.remove }), [outbox]);
  const [uploads, setUploads] = useState(0);
  const tracker = useMemo(() => createUploadTracker(), []);
  const policy = uploadPolicyFor(user.role);
  const upload = useCallback((file: File, onProgress: (fraction: number) => void) => attachmentCalls.upload<Attachment>(file, onProgress), []);

  // A post answered: the open conversation holds the server's record, and the outbox's row for it can go.
  const append = timeline.append;
  useEffect(() => onDelivered(self, append), [self, append]);
  useEffect(() => {
    if (timeline.messages !== null) outbox.forget(new Set(timeline.messages.map((message) => message.id)));
  }, [outbox, timeline.messages]);

  const send = () => {
    const id = conversations.current().selectedId;
    if (id === null) return;
    // Written while reading older messages: the newest come back, where the message goes.
    if (timeline.hasNewer) timeline.jumpToLatest();
    const now = drafts.get(id);
    const body = now.text.trim();
    if (body === '' && now.attachments.length === 0) return;
    outbox.send(id, body !== '' ? body : null, now.attachments);
    drafts.sent(id, { text: now.text, attachmentIds: now.attachments.map((attachment) => attachment.id) });
    typing.sent(id);
  };

  const lateUploadFailed = (error: string) => void dialogs.alert({ title: "A file wasn't uploaded", message: error });

  const attach = async (files: File[]) => {
    // The files go to the draft of the conversation they were picked in.
    const id = conversations.current().selectedId;
    if (id === null) return;
    setUploads((count) => count + 1);
    const { uploaded, errors } = await runUploadBatch(files, upload, policy, tracker, {
      uploaded: (record) => drafts.attach(id, [record]),
      failed: lateUploadFailed,
    });
    setUploads((count) => count - 1);
    drafts.attach(id, uploaded);
    if (errors.length > 0) void dialogs.alert({ title: "Some files weren't attached", message: errors.join('\n') });
  };

  const sendDropped = async (files: File[]) => {
    const id = conversations.current().selectedId;
    if (id === null || files.length === 0) return;
    setUploads((count) => count + 1);
    try {
      const { uploaded, errors } = await runUploadBatch(files, upload, policy, tracker, {
        uploaded: (record) => outbox.send(id, null, [record]),
        failed: lateUploadFailed,
      });
      if (errors.length > 0) void dialogs.alert({ title: "Some files weren't sent", message: errors.join('\n') });
      if (uploaded.length > 0) outbox.send(id, null, uploaded);
    } finally {
      setUploads((count) => count - 1);
    }
  };

  // Files dragged over the thread pane.
  const [dragging, setDragging] = useState(false);
  const selectedNow = useRef(selectedId);
  selectedNow.current = selectedId;
  const zone = useMemo(() => createDragZone(() => selectedNow.current !== null, setDragging), []);

  const { drawerOpen, setDrawerOpen } = conversations;
  const manage = useConversationDialogs(conversations, self);
  const openNew = () => {
    setDrawerOpen(false);
    manage.openNew();
  };
  const list = <ConversationList self={self} conversations={conversations} compact={compact} onNew={openNew} drafts={allDrafts} />;

  // Message search, where the server offers it: a result opens its conversation at the message.
  const searchOffered = useSearchOffered();
  const openFound = (hit: SearchHit) => {
    const id = hit.conversation.id;
    timeline.openAt(id, hit.message.id);
    if (conversations.list?.some((channel) => channel.id === id) === true) conversations.select(id);
    else conversations.reload(id);
  };
  const focusComposer = () => document.querySelector<HTMLElement>('[aria-label="Message"]')?.focus();
  const searchBar = searchOffered && <MessageSearch self={self} conversations={conversations.list} onOpen={openFound} onLeave={focusComposer} />;

  return (
    <SearchFrame bar={searchBar}>
    <div className={`${styles.page} ${compact ? styles.compact : ''}`}>
      {compact ? (
        drawerOpen && (
          <>
            {/* The backdrop is for pointers; the drawer's own Close button serves the keyboard. */}
            {/* eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions */}
            <div className={styles.backdrop} onClick={() => setDrawerOpen(false)} />
            <aside className={styles.drawer} aria-label="Conversations">
              {list}
            </aside>
          </>
        )
      ) : (
        <aside className={styles.side} aria-label="Conversations">
          {list}
        </aside>
      )}
      <section
        className={styles.thread}
        aria-label={selected !== null ? displayName(selected, self) : 'Conversation'}
        onDragEnter={zone.enter}
        onDragOver={zone.over}
        onDragLeave={zone.leave}
        onDrop={(event) => {
          const files = zone.drop(event);
          if (files !== null) void sendDropped(files);
        }}
      >
        {selected === null ? (
          <div className={styles.nothingSelected}>
            <p>Select a conversation to start chatting.</p>
            {compact && (
              <button type="button" className={styles.newButton} onClick={() => setDrawerOpen(true)}>
                <MenuIcon size={16} /> Conversations
              </button>
            )}
          </div>
        ) : (
          <>
            <ThreadHeader
              self={self}
              channel={selected}
              compact={compact}
              canSelect={selection.hasOwn && !selection.selecting}
              onOpenDrawer={() => setDrawerOpen(true)}
              onSelectMessages={startSelecting}
              onGroupSettings={manage.openSettings}
            />
            {selection.selecting && <SelectionBar selection={selection} onDelete={() => void deletePicked()} />}
            <Timeline
              self={self}
              timeline={timeline}
              selection={selection}
              editingId={editingId}
              savingId={savingId}
              downloads={downloads}
              actions={actions}
              pending={pending}
              pendingActions={pendingActions}
            />
            <TypingLine channelId={selected.id} self={self} />
            <Composer
              text={draft.text}
              staged={draft.attachments}
              uploading={uploads > 0}
              tracker={tracker}
              onText={(text) => {
                drafts.setText(selected.id, text);
                typing.changed(selected.id);
              }}
              onUnstage={(index) => drafts.unattach(selected.id, index)}
              onSend={send}
              onPick={(files) => void attach(files)}
              notice={slowDown !== null ? slowDownText(slowDown.seconds) : null}
            />
            {dragging && (
              <div className={styles.dropOverlay} aria-hidden="true">
                Drop to send to {displayName(selected, self)}
              </div>
            )}
          </>
        )}
      </section>
      <PhotoViewer photos={photos} index={photoIndex} onIndex={setPhotoIndex} />
      <OpenDocument file={openedDocument} onClose={() => setOpenedDocument(null)} />
      {manage.view}
    </div>
    </SearchFrame>
  );
}
