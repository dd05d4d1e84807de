import type { AppPages } from '../../../client/core/app/AppRoutes';
import { ComingSoon } from '../../../client/core/app/ComingSoon';
import { ChatPage, LibraryDropZone, LibraryPage, Notifications, UnreadRefresher } from '../../../client/chat';
import { UsersRolesPage } from '../../../client/workspace/company';
import { MonitoringController } from '../../../client/workspace/monitoring';
import { SettingsPage } from '../../../client/workspace/settings';

/** The pages of the panel's navigation. */
export const pages: AppPages = {
  chat: <ChatPage />,
  library: <LibraryPage />,
  scrum: <ComingSoon title="Scrum Board" />,
  settings: <SettingsPage />,
  admin: <UsersRolesPage />,
};

/** Work that runs while a user with the chat module is signed in, whatever page is shown. */
export const signedInWork = (
  <>
    <UnreadRefresher />
    <Notifications />
    <LibraryDropZone />
    <MonitoringController signedIn />
  </>
);
