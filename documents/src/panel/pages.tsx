import type { AppPages } from '../../../client/core/app/AppRoutes';
import { ChatPage, LibraryDropZone, LibraryPage, Notifications, OutboxKeeper, PresenceKeeper, UnreadRefresher } from '../../../client/chat';
import { UsersRolesPage } from '../../../client/workspace/company';
import { ScrumPage } from '../../../client/workspace/scrum';
import { MonitoringController } from '../../../client/workspace/monitoring';
import { SettingsPage } from '../../../client/workspace/settings';

/** The pages of the panel's navigation. */
export const pages: AppPages = {
  chat: <ChatPage />,
  library: <LibraryPage />,
  scrum: <ScrumPage />,
  settings: <SettingsPage />,
  admin: <UsersRolesPage />,
};

/** Work that runs while a user with the chat module is signed in, whatever page is shown. */
export const signedInWork = (
  <>
    <UnreadRefresher />
    <Notifications />
    <OutboxKeeper />
    <PresenceKeeper />
    <LibraryDropZone />
    <MonitoringController signedIn />
  </>
);
