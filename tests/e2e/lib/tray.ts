// The host's tray icon in the test display's tray panel, used the way a user
// does: right-click, arrow keys, Enter.
import { sleep, waitFor, xdotool } from './display.ts';

/** Right-clicks the tray icon and picks the menu entry `steps` down from the top. */
export async function pickTrayEntry(env: NodeJS.ProcessEnv, steps: number): Promise<void> {
  await openTrayMenu(env);
  xdotool(env, 'key', ...Array<string>(steps).fill('Down'), 'Return');
}

/**
 * Opens the submenu `steps` down from the top of the tray menu (its first entry
 * then active), presses `keys` there (Down, Up) and picks the entry reached.
 */
export async function pickTraySubmenuEntry(env: NodeJS.ProcessEnv, steps: number, keys: readonly string[]): Promise<void> {
  await openTrayMenu(env);
  xdotool(env, 'key', ...Array<string>(steps).fill('Down'), 'Right', ...keys, 'Return');
}

async function openTrayMenu(env: NodeJS.ProcessEnv): Promise<void> {
  const ownWindows = () => xdotool(env, 'search', '--onlyvisible', '--class', 'com.zelvo.chat').split('\n');
  const isSmall = (id: string) => {
    const geometry = xdotool(env, 'getwindowgeometry', '--shell', id);
    return /WIDTH=[1-3]\d\n/.test(geometry) && /HEIGHT=[1-3]\d\n/.test(geometry);
  };
  // The icon is the program's only small window (the tray panel is 32 px high).
  const icon = await waitFor('the tray icon', () => ownWindows().find(isSmall));
  await sleep(300); // a menu from the last pick may still be closing
  const before = ownWindows().length;
  xdotool(env, 'mousemove', '--window', icon, '10', '10', 'click', '3');
  await waitFor('the tray menu', () => ownWindows().length > before || undefined);
}
