import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { ThemeProvider } from '../../workspace/themes/ThemeProvider';
import { AppRoutes, type AppPages } from '../app/AppRoutes';
import { SignedInWork } from '../app/SignedInWork';
import { DialogProvider } from '../dialogs/DialogProvider';
import { SessionKeepers } from '../session/SessionKeepers';
import { SessionProvider } from '../session/SessionProvider';

// The client's provider stack around the route table, at a chosen address,
// with simple pages.

export const testPages: AppPages = {
  chat: <h1>Chat page</h1>,
  library: <h1>Library page</h1>,
  scrum: <h1>Scrum page</h1>,
  settings: <h1>Settings page</h1>,
  admin: <h1>Admin page</h1>,
};

let currentPath = '';

function PathProbe() {
  currentPath = useLocation().pathname;
  return null;
}

/** The router's path after the last render. */
export const routerPath = () => currentPath;

export function renderClient(options: { path?: string; packagedApp?: boolean; extra?: ReactNode; signedInWork?: ReactNode; pages?: AppPages } = {}) {
  return render(
    <ThemeProvider>
      <SessionProvider>
        <DialogProvider>
          <MemoryRouter initialEntries={[options.path ?? '/']}>
            <SessionKeepers />
            <PathProbe />
            <SignedInWork>{options.signedInWork}</SignedInWork>
            <AppRoutes pages={options.pages ?? testPages} packagedApp={options.packagedApp ?? true} />
            {options.extra}
          </MemoryRouter>
        </DialogProvider>
      </SessionProvider>
    </ThemeProvider>,
  );
}
