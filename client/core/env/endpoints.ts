import { environment, type Environment } from './environment';

export interface BuildSettings {
  readonly apiOrigin: string;
  readonly webAppOrigin: string;
  readonly projectsAppOrigin: string;
  readonly companyDomain: string;
}

export interface Endpoints {
  /** The chat server: REST API and event stream. */
  readonly apiBaseUrl: string;
  /** The event stream's address, without the token query. */
  readonly streamUrl: string;
  /** The company web application: sign-in, registration, applications, silent SSO. */
  readonly webAppUrl: string;
  readonly projectsAppUrl: string;
  /** Where a signed-out user is sent. */
  readonly loginUrl: string;
  /** The company's own web domain; its subdomains are trusted return addresses. */
  readonly companyDomain: string;
}

const LOCAL_WEB_APP = 'http://localhost:5173';
const LOCAL_PROJECTS_APP = 'http://localhost:5178';

const trimSlash = (url: string) => url.replace(/\/+$/, '');

/**
 * The addresses the client talks to. The API is always the configured one; a
 * browser tab served from `localhost` uses the local web and projects apps.
 */
export function selectEndpoints(env: Environment, hostname: string, settings: BuildSettings): Endpoints {
  const local = !env.isPackagedApp && hostname === 'localhost';
  const apiBaseUrl = trimSlash(settings.apiOrigin);
  const webAppUrl = local ? LOCAL_WEB_APP : trimSlash(settings.webAppOrigin);
  return {
    apiBaseUrl,
    streamUrl: `${apiBaseUrl.replace(/^http/, 'ws')}/ws/chat`,
    webAppUrl,
    projectsAppUrl: local ? LOCAL_PROJECTS_APP : trimSlash(settings.projectsAppOrigin),
    loginUrl: env.isPackagedApp ? '/login' : `${webAppUrl}/login`,
    companyDomain: settings.companyDomain.toLowerCase(),
  };
}

export const endpoints: Endpoints = selectEndpoints(environment, window.location.hostname, __ZELVO_SETTINGS__);
