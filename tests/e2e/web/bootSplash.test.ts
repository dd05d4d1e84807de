import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startWebSetting, type WebSetting } from './harness';

// The mobile shell's boot splash, in Chromium with the shell's object stood
// in for: held on its first frame, played once the page is idle, faded out
// growing a little, removed; with reduced motion every piece shows at once.

interface Phase {
  classes: string;
  shown: boolean;
  running: number;
  paused: number;
  /** The opacity of every piece of the splash that is drawn. */
  opacities: string[];
  /** The splash's own animation: its length and last frame. */
  own: { duration: number; last: Record<string, unknown> } | null;
}

// A script text rather than a function: a transpiler's helpers would not exist in the page.
const STAND_IN = `(() => {
  window.shellCalls = [];
  window.__ZELVO_NATIVE__ = {
    platform: 'android',
    onBackButton() {},
    onResume() {},
    canGoBack: () => false,
    minimizeApp() {},
    hideSplash: (options) => window.shellCalls.push(['hideSplash', options]),
    setStatusBarStyle: (style) => window.shellCalls.push(['setStatusBarStyle', style]),
  };
  // Each change of the splash classes, as the page stands right then.
  window.splashPhases = [];
  new MutationObserver(() => {
    const root = document.documentElement;
    if (!root) return;
    const classes = ['boot', 'boot-play', 'boot-done'].filter((name) => root.classList.contains(name)).join(' ');
    if ((window.splashPhases.at(-1)?.classes ?? '') === classes) return;
    const splash = document.getElementById('boot-splash');
    const pieces = splash ? splash.getAnimations({ subtree: true }) : [];
    const own = splash ? splash.getAnimations().find((a) => a.effect.target === splash) : undefined;
    window.splashPhases.push({
      classes,
      shown: !!splash && getComputedStyle(splash).display !== 'none',
      running: pieces.filter((a) => a.playState === 'running').length,
      paused: pieces.filter((a) => a.playState === 'paused').length,
      opacities: splash ? [...splash.querySelectorAll('.mark > *, .word span, .subtitle')].map((e) => getComputedStyle(e).opacity) : [],
      own: own ? { duration: own.effect.getTiming().duration, last: own.effect.getKeyframes().at(-1) } : null,
    });
    // The document has no root element yet when this runs: watch the document itself.
  }).observe(document, { attributes: true, attributeFilter: ['class'], subtree: true });
})();`;

describe('the boot splash in the mobile shell', () => {
  let setting: WebSetting;

  beforeAll(async () => {
    setting = await startWebSetting();
  });
  afterAll(async () => {
    await setting?.close();
  });

  async function bootedTab(reducedMotion: 'reduce' | 'no-preference'): Promise<{ tab: Page; phases: Phase[] }> {
    const tab = await setting.newTab();
    await tab.emulateMedia({ reducedMotion });
    await tab.addInitScript(STAND_IN);
    await tab.goto(`${setting.clientUrl}/login`);
    await tab.waitForFunction(() => document.getElementById('boot-splash') === null && !document.documentElement.classList.contains('boot'));
    await tab.getByRole('heading', { name: 'Sign in to Team Chat' }).waitFor();
    const phases = (await tab.evaluate('window.splashPhases')) as Phase[];
    return { tab, phases };
  }

  it('is held on its first frame, plays, fades out growing to 101.5 % in 0.45 s and goes', async () => {
    const { tab, phases } = await bootedTab('no-preference');
    expect(phases.map((phase) => phase.classes)).toEqual(['boot', 'boot boot-play', 'boot boot-play boot-done', '']);
    const [held, playing, done] = phases;
    expect(held!.shown).toBe(true);
    expect(held!.paused).toBeGreaterThanOrEqual(10); // mark pieces, glow, letters, subtitle
    expect(held!.running).toBe(0);
    expect(playing!.running).toBe(held!.paused);
    expect(done!.own).toEqual({ duration: 450, last: expect.objectContaining({ opacity: '0', transform: 'scale(1.015)' }) });
    expect(await tab.evaluate('window.shellCalls')).toContainEqual(['hideSplash', { fadeOutDuration: 0 }]);
    await tab.close();
  });

  it('shows every piece at once and moves nothing when reduced motion is asked for', async () => {
    const { tab, phases } = await bootedTab('reduce');
    expect(phases.map((phase) => phase.classes)).toEqual(['boot', 'boot boot-play', 'boot boot-play boot-done', '']);
    const [held, playing, done] = phases;
    for (const phase of [held!, playing!, done!]) {
      expect(phase.running + phase.paused).toBe(0);
      expect(phase.own).toBeNull();
    }
    expect(held!.shown).toBe(true);
    expect(held!.opacities.length).toBeGreaterThanOrEqual(10);
    expect(new Set(held!.opacities)).toEqual(new Set(['1']));
    await tab.close();
  });
});
