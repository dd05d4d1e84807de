import { endpoints } from '../env/endpoints';
import { desktopBridge } from '../desktop/desktopBridge';
import { environment, type Environment } from '../env/environment';
import { RESUME_EVENT } from '../realtime/stream';
import { takeTokenFromAddress, runSilentSsoProbe } from '../session/webEntry';
import { runBootSplash } from './bootSplash';
import { startLayoutMode } from './layoutMode';

function prepareNative(): void {
  const native = window.__ZELVO_NATIVE__;
  document.documentElement.classList.add('native-app');
  native?.onBackButton(() => {
    if (native.canGoBack()) window.history.back();
    else native.minimizeApp();
  });
  native?.onResume(() => window.dispatchEvent(new Event(RESUME_EVENT)));
}

/** The host says when the system wakes from sleep; the page hears it as it hears the mobile shell's resume. */
function prepareDesktop(): void {
  void desktopBridge.on('system:resume', () => window.dispatchEvent(new Event(RESUME_EVENT)));
}

/** Returns false when the page is leaving before anything was shown. */
function prepareWeb(): boolean {
  const { href, origin, pathname, search, hash } = window.location;
  const page = { href, origin, pathname, search, hash };
  if (takeTokenFromAddress(page, endpoints.companyDomain)) return false;
  runSilentSsoProbe(page, endpoints.webAppUrl);
  return true;
}

/**
 * The client's start-up: preparation for the mode it runs in, the layout
 * mode, then `render` (under the splash in the mobile shell).
 */
export function startClient(render: () => void, env: Environment = environment): void {
  if (env.isNativeApp) prepareNative();
  else if (env.isDesktop) prepareDesktop();
  else if (!prepareWeb()) return;

  startLayoutMode(env);

  const native = window.__ZELVO_NATIVE__;
  if (env.isNativeApp && native !== undefined) runBootSplash(native, render);
  else render();
}
