// The deployment origins the client is built against. One source for the
// Vite build (import.meta.env) and for the host's content security policy, so
// the two can never disagree. Defaults point at the local chat server.

const LOCAL_CHAT_SERVER = 'http://localhost:3001';

function origin(name, fallback) {
  const raw = process.env[name] ?? fallback;
  const url = new URL(raw);
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new Error(`${name} must be an http(s) origin, got ${raw}`);
  }
  return url.origin;
}

export function buildSettings() {
  const apiOrigin = origin('ZELVO_API_ORIGIN', LOCAL_CHAT_SERVER);
  return {
    apiOrigin,
    // The event stream lives on the API origin with ws(s) in place of http(s).
    wsOrigin: apiOrigin.replace(/^http/, 'ws'),
    webAppOrigin: origin('ZELVO_WEB_APP_ORIGIN', LOCAL_CHAT_SERVER),
    projectsAppOrigin: origin('ZELVO_PROJECTS_APP_ORIGIN', LOCAL_CHAT_SERVER),
    companyDomain: process.env.ZELVO_COMPANY_DOMAIN ?? 'localhost',
  };
}

/** The policy every document served by the desktop host carries. */
export function contentSecurityPolicy(settings = buildSettings()) {
  const connect = [
    "'self'",
    'ipc:',
    'http://ipc.localhost',
    settings.apiOrigin,
    settings.wsOrigin,
    'http://localhost:3001',
    'ws://localhost:3001',
  ];
  const directives = [
    ['default-src', ["'self'"]],
    ['connect-src', [...new Set(connect)]],
    ['font-src', ["'self'", 'data:']],
    // Pictures and avatars are read straight from the chat server's file links.
    ['img-src', [...new Set(["'self'", 'data:', 'blob:', 'https:', settings.apiOrigin])]],
    ['media-src', ["'self'", 'blob:', 'https:']],
    ['script-src', ["'self'"]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}
