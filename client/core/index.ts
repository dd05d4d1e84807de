// The client core as the features and the window documents use it.

export { App } from './app/App';
export { AppRoutes, type AppPages } from './app/AppRoutes';
export { ComingSoon } from './app/ComingSoon';
export { RequireAdmin, RequireAuth } from './app/guards';
export { useCompactLayout } from './app/layoutMode';
export { startClient } from './app/startClient';
export { getUnreadTotal, setUnreadTotal, useUnreadTotal } from './app/unreadTotal';
export { endpoints } from './env/endpoints';
export { environment } from './env/environment';
export { endSession } from './session/endSession';
export { logout, SessionProvider, useSession, type SessionValue } from './session/SessionProvider';
export { onSignOut } from './session/signOutTasks';
export { tokenStore } from './session/tokenStore';
export { isAdmin, type SessionUser } from './session/user';
export { Avatar } from './ui/Avatar';
