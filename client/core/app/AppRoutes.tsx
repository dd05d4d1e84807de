import type { ReactNode } from 'react';
import { Navigate, Outlet, Route, Routes, useMatch } from 'react-router';
import { environment } from '../env/environment';
import { SignInPage } from '../session/SignInPage';
import { AppShell } from './AppShell';
import { Guard } from './guards';
import styles from './AppRoutes.module.css';

/** The pages behind the navigation, supplied by the features that own them. */
export interface AppPages {
  readonly chat: ReactNode;
  readonly library: ReactNode;
  readonly scrum: ReactNode;
  readonly settings: ReactNode;
  readonly admin: ReactNode;
}

export interface AppRoutesProps {
  readonly pages: AppPages;
  /** Mounted with the shell for as long as a user is signed in. */
  readonly shellExtras?: ReactNode;
  /** The in-app sign-in page exists only in the desktop and mobile apps. */
  readonly packagedApp?: boolean;
}

function SignedInLayout({ extras }: { extras?: ReactNode }) {
  const adminOnly = useMatch('/users-roles') !== null;
  return (
    <Guard adminOnly={adminOnly}>
      {(user) => (
        <AppShell user={user} extras={extras}>
          <Outlet />
        </AppShell>
      )}
    </Guard>
  );
}

export function AppRoutes({ pages, shellExtras, packagedApp = environment.isPackagedApp }: AppRoutesProps) {
  return (
    <Routes>
      <Route element={<SignedInLayout extras={shellExtras} />}>
        <Route path="/" element={pages.chat} />
        <Route path="/library" element={pages.library} />
        <Route path="/scrum" element={pages.scrum} />
        <Route path="/settings" element={pages.settings} />
        <Route path="/users-roles" element={<div className={styles.centred}>{pages.admin}</div>} />
      </Route>
      {packagedApp && <Route path="/login" element={<SignInPage />} />}
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
