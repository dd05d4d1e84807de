import type { NativeShell } from '../env/environment';

// The mobile shell's start-up splash: held on its first frame until the page
// is idle, then played, with the application rendered under it part-way
// through, faded out and removed.

export const BOOT_TIMING = {
  playToRender: 1650,
  playToFade: 2250,
  fadeToRemove: 450,
  idleLimit: 400,
  fallbackDelay: 50,
} as const;

export const SPLASH_ELEMENT_ID = 'boot-splash';

type StatusBarStyle = 'dark' | 'light';

let shell: NativeShell | null = null;
let splashShowing = false;
let wantedStatusBar: StatusBarStyle | null = null;

/** Applies the theme's status bar, or keeps it for after the splash. */
export function applyStatusBarStyle(style: StatusBarStyle): void {
  if (shell === null) return;
  if (splashShowing) {
    wantedStatusBar = style;
    return;
  }
  shell.setStatusBarStyle(style);
}

function whenIdle(run: () => void): void {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(run, { timeout: BOOT_TIMING.idleLimit });
  else setTimeout(run, BOOT_TIMING.fallbackDelay);
}

/** Renders the application in the mobile shell, under its splash when the page has one. */
export function runBootSplash(native: NativeShell, render: () => void): void {
  shell = native;
  const splash = document.getElementById(SPLASH_ELEMENT_ID);
  const root = document.documentElement;
  if (splash === null) {
    render();
    native.hideSplash({ fadeOutDuration: 0 });
    return;
  }
  splashShowing = true;
  root.classList.add('boot');
  native.setStatusBarStyle('dark');
  whenIdle(() =>
    requestAnimationFrame(() => {
      root.classList.add('boot-play');
      native.hideSplash({ fadeOutDuration: 0 });
      setTimeout(render, BOOT_TIMING.playToRender);
      setTimeout(() => {
        root.classList.add('boot-done');
        splashShowing = false;
        if (wantedStatusBar !== null) native.setStatusBarStyle(wantedStatusBar);
        setTimeout(() => {
          splash.remove();
          root.classList.remove('boot', 'boot-play', 'boot-done');
        }, BOOT_TIMING.fadeToRemove);
      }, BOOT_TIMING.playToFade);
    }),
  );
}
