// The Debian package as a user gets it, unpacked into a fresh root: its
// desktop entry, icons and metainfo point at what it installs, the binary's
// libraries are found, and the installed program shows its bubble and
// registers itself (not a build tree's copy) to launch at login.
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, openSync, readFileSync, readSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { screenshot, startDisplay, visibleWindows, waitFor, type VirtualDisplay } from '../lib/display.ts';
import { HOST_BINARY, launchSettled, newProfile, type HostProfile, type RunningHost } from '../lib/host.ts';
import { pickTrayEntry } from '../lib/tray.ts';

const root = process.env.ZELVO_PACKAGE_ROOT;
const deb = process.env.ZELVO_PACKAGE;
if (!root || !deb) throw new Error('ZELVO_PACKAGE and ZELVO_PACKAGE_ROOT name the package and where it was unpacked');
const share = join(root, 'usr/share');
const binary = join(root, 'usr/bin/zelvo-chat');
const APP_ID = 'com.zelvo.chat';

/** The keys of a desktop entry's [Desktop Entry] group. */
function desktopEntry(file: string): Record<string, string> {
  const keys: Record<string, string> = {};
  let inGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('[')) inGroup = line === '[Desktop Entry]';
    const [, key, value] = /^([A-Za-z0-9-]+)=(.*)$/.exec(line) ?? [];
    if (inGroup && key !== undefined && value !== undefined) keys[key] = value;
  }
  return keys;
}

/** Width and height from a PNG's header. */
function pngSize(file: string): { width: number; height: number } {
  const header = Buffer.alloc(24);
  const fd = openSync(file, 'r');
  readSync(fd, header, 0, 24, 0);
  closeSync(fd);
  expect(header.subarray(1, 4).toString('latin1')).toBe('PNG');
  return { width: header.readUInt32BE(16), height: header.readUInt32BE(20) };
}

describe('the unpacked package', () => {
  const entry = desktopEntry(join(share, `applications/${APP_ID}.desktop`));

  it('has a desktop entry that starts the installed program with its own icon at every size', () => {
    expect(entry).toMatchObject({ Type: 'Application', Name: 'Zelvo Chat', Icon: APP_ID, StartupWMClass: APP_ID });
    expect((entry.Categories ?? '').split(';')).toEqual(expect.arrayContaining(['Network', 'Chat']));
    expect(existsSync(join(root, 'usr/bin', entry.Exec ?? '-'))).toBe(true);
    for (const size of [16, 22, 24, 32, 48, 64, 128, 256, 512]) {
      expect(pngSize(join(share, `icons/hicolor/${size}x${size}/apps/${entry.Icon}.png`)), `${size} px`).toEqual({
        width: size,
        height: size,
      });
    }
    expect(readFileSync(join(share, `icons/hicolor/scalable/apps/${entry.Icon}.svg`), 'utf8')).toMatch(/^<svg /);
  });

  it('describes itself in AppStream metainfo that names the installed entry, binary and version', () => {
    const metainfo = readFileSync(join(share, `metainfo/${APP_ID}.metainfo.xml`), 'utf8');
    const launchable = /<launchable type="desktop-id">([^<]+)</.exec(metainfo)?.[1];
    expect(existsSync(join(share, 'applications', launchable ?? '-'))).toBe(true);
    expect(existsSync(join(root, 'usr/bin', /<binary>([^<]+)</.exec(metainfo)?.[1] ?? '-'))).toBe(true);
    const version = execFileSync('dpkg-deb', ['-f', deb, 'Version'], { encoding: 'utf8' }).trim();
    expect(/<release version="([^"]+)"/.exec(metainfo)?.[1]).toBe(version);
  });

  it('finds every library the installed binary links, the web engine included', () => {
    const libraries = execFileSync('ldd', [binary], { encoding: 'utf8' });
    expect(libraries.split('\n').filter((line) => line.includes('not found'))).toEqual([]);
    expect(libraries).toMatch(/libQt6WebEngineCore\.so\.6 => \//);
  });
});

describe('the installed program', () => {
  let display: VirtualDisplay | undefined;
  let profile: HostProfile | undefined;
  let host: RunningHost | undefined;
  afterAll(async () => {
    await host?.stop();
    profile?.remove();
    await display?.stop();
  });

  it('shows the bubble, and Launch at Login registers the installed binary', async () => {
    expect(HOST_BINARY).toBe(binary);
    display = await startDisplay();
    profile = newProfile(display.env);
    host = await launchSettled(profile);
    expect(realpathSync(`/proc/${host.process.pid}/exe`)).toBe(realpathSync(binary));
    await waitFor('the bubble to be mapped', () => visibleWindows(display!.env, 'Zelvo Chat Bubble').length === 1 || undefined);
    if (process.env.ZELVO_SCREENSHOTS) screenshot(display.env, join(process.env.ZELVO_SCREENSHOTS, 'installed-bubble.png'));

    const autostart = join(profile.home, `.config/autostart/${APP_ID}.desktop`);
    await pickTrayEntry(display.env, 3); // "Launch at Login"
    await waitFor('the autostart entry', () => existsSync(autostart) || undefined);
    expect(desktopEntry(autostart).Exec).toBe(binary);
  });
});
