import { useEffect, type ReactNode } from 'react';
import { BrowserRouter } from 'react-router';
import { isDarkTheme } from '../../workspace/themes/catalogue';
import { useTheme } from '../../workspace/themes/ThemeProvider';
import { DialogProvider } from '../dialogs/DialogProvider';
import { environment } from '../env/environment';
import { SessionKeepers } from '../session/SessionKeepers';
import { SessionProvider } from '../session/SessionProvider';
import { AppRoutes, type AppRoutesProps } from './AppRoutes';
import { applyStatusBarStyle } from './bootSplash';
import { SignedInWork } from './SignedInWork';
import './shell.css';

function NativeStatusBar() {
  const { theme } = useTheme();
  useEffect(() => applyStatusBarStyle(isDarkTheme(theme) ? 'dark' : 'light'), [theme]);
  return null;
}

export interface AppProps extends Omit<AppRoutesProps, 'packagedApp'> {
  /** Lives while a user with the chat module is signed in, on every page (unread counter, notifier). */
  readonly signedInWork?: ReactNode;
}

/** The whole client below the theme provider. */
export function App({ signedInWork, ...props }: AppProps) {
  return (
    <SessionProvider>
      <DialogProvider>
        {environment.isNativeApp && <NativeStatusBar />}
        <BrowserRouter>
          <SessionKeepers />
          <SignedInWork>{signedInWork}</SignedInWork>
          <AppRoutes {...props} />
        </BrowserRouter>
      </DialogProvider>
    </SessionProvider>
  );
}
