import { useEffect, useState } from 'react';
import { GroupSettingsDialog } from './GroupSettingsDialog';
import { NewConversationDialog } from './NewConversationDialog';
import type { Conversations } from './useConversations';

/**
 * The chat page's two conversation dialogs. Group settings always shows the
 * selected conversation's record from the current list and closes as soon as
 * that group is no longer the selected one (another selection, or a reload
 * that no longer lists it).
 */
export function useConversationDialogs(conversations: Conversations, self: string) {
  const [newOpen, setNewOpen] = useState(false);
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const { selected, selectedId, reload } = conversations;

  useEffect(() => {
    setSettingsFor((current) => (current !== null && current !== selectedId ? null : current));
  }, [selectedId]);

  const settingsChannel = selected !== null && selected.id === settingsFor && selected.type === 'GROUP' ? selected : null;
  const view = (
    <>
      {newOpen && <NewConversationDialog onClose={() => setNewOpen(false)} onCreated={(id) => reload(id)} />}
      {settingsChannel !== null && (
        <GroupSettingsDialog key={settingsChannel.id} channel={settingsChannel} self={self} onClose={() => setSettingsFor(null)} reload={reload} />
      )}
    </>
  );
  return {
    openNew: () => setNewOpen(true),
    openSettings: () => setSettingsFor(selectedId),
    view,
  };
}
