import { endpoints } from '../env/endpoints';
import { environment, type Environment } from '../env/environment';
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
  native?.onResume(() => window.dispatchEvent(new Event('zelvo:resume')));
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
  else if (!env.isDesktop && !prepareWeb()) return;

  startLayoutMode(env);

  const native = window.__ZELVO_NATIVE__;
  if (env.isNativeApp && native !== undefined) runBootSplash(native, render);
  else render();
}
