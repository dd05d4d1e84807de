import { selectEndpoints, type BuildSettings } from './endpoints';
import { detectEnvironment, type DesktopHost, type Environment, type NativeShell } from './environment';

const SETTINGS: BuildSettings = {
  apiOrigin: 'https://api.zelvo.test',
  webAppOrigin: 'https://www.zelvo.test/',
  projectsAppOrigin: 'https://projects.zelvo.test',
  companyDomain: 'Zelvo.test',
};

const host = {} as DesktopHost;
const phone = (platform: string) => ({ platform }) as NativeShell;

describe('environment', () => {
  it.each([
    ['a browser tab', {}, 'web', false],
    ['the desktop host', { __ZELVO_HOST__: host }, 'desktop', true],
    ['an Android shell', { __ZELVO_NATIVE__: phone('android') }, 'native', true],
    ['an iOS shell', { __ZELVO_NATIVE__: phone('ios') }, 'native', true],
    ['a mobile shell reporting the web', { __ZELVO_NATIVE__: phone('web') }, 'web', false],
  ])('tells %s apart', (_name, scope, mode, packaged) => {
    expect(detectEnvironment(scope)).toMatchObject({ mode, isPackagedApp: packaged });
  });
});

describe('endpoints', () => {
  const web = detectEnvironment({});
  const desktop = detectEnvironment({ __ZELVO_HOST__: host });
  const native = detectEnvironment({ __ZELVO_NATIVE__: phone('ios') });

  it.each([
    ['web mode on localhost', web, 'localhost', 'http://localhost:5173', 'http://localhost:5178', 'http://localhost:5173/login'],
    ['web mode elsewhere', web, 'chat.zelvo.test', 'https://www.zelvo.test', 'https://projects.zelvo.test', 'https://www.zelvo.test/login'],
    ['web mode on a host that merely starts with localhost', web, 'localhost.zelvo.test', 'https://www.zelvo.test', 'https://projects.zelvo.test', 'https://www.zelvo.test/login'],
    ['the desktop app', desktop, 'app', 'https://www.zelvo.test', 'https://projects.zelvo.test', '/login'],
    ['the mobile app served from localhost', native, 'localhost', 'https://www.zelvo.test', 'https://projects.zelvo.test', '/login'],
  ] as [string, Environment, string, string, string, string][])('%s', (_name, env, hostname, webAppUrl, projectsAppUrl, loginUrl) => {
    expect(selectEndpoints(env, hostname, SETTINGS)).toEqual({
      apiBaseUrl: 'https://api.zelvo.test',
      streamUrl: 'wss://api.zelvo.test/ws/chat',
      webAppUrl,
      projectsAppUrl,
      loginUrl,
      companyDomain: 'zelvo.test',
    });
  });

  it('derives a plain WebSocket address from a plain HTTP API', () => {
    expect(selectEndpoints(web, 'x', { ...SETTINGS, apiOrigin: 'http://localhost:3001' }).streamUrl).toBe('ws://localhost:3001/ws/chat');
  });
});
