import { useEffect } from 'react';
import { BrowserRouter } from 'react-router';
import { isDarkTheme } from '../../workspace/themes/catalogue';
import { useTheme } from '../../workspace/themes/ThemeProvider';
import { DialogProvider } from '../dialogs/DialogProvider';
import { environment } from '../env/environment';
import { SessionKeepers } from '../session/SessionKeepers';
import { SessionProvider } from '../session/SessionProvider';
import { AppRoutes, type AppRoutesProps } from './AppRoutes';
import { applyStatusBarStyle } from './bootSplash';
import './shell.css';

function NativeStatusBar() {
  const { theme } = useTheme();
  useEffect(() => applyStatusBarStyle(isDarkTheme(theme) ? 'dark' : 'light'), [theme]);
  return null;
}

/** The whole client below the theme provider. */
export function App(props: Omit<AppRoutesProps, 'packagedApp'>) {
  return (
    <SessionProvider>
      <DialogProvider>
        {environment.isNativeApp && <NativeStatusBar />}
        <BrowserRouter>
          <SessionKeepers />
          <AppRoutes {...props} />
        </BrowserRouter>
      </DialogProvider>
    </SessionProvider>
  );
}
