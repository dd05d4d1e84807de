import { App } from '../../client/core/app/App';
import { startClient } from '../../client/core/app/startClient';
import { DesktopPanel } from '../../client/core/desktop/DesktopPanel';
import { environment } from '../../client/core/env/environment';
import { ThemeProvider } from '../../client/workspace/themes/ThemeProvider';
import { mount } from './mount';
import { pages, signedInWork } from './panel/pages';
import './panel/panel.css';

// In the desktop host the client lives in the panel's card; elsewhere it fills the page.
const app = <App pages={pages} signedInWork={signedInWork} />;

startClient(() => mount('root', <ThemeProvider>{environment.isDesktop ? <DesktopPanel>{app}</DesktopPanel> : app}</ThemeProvider>));
