import { createPanelSequences, type CardState } from './panelSequences';
import { isPanelVisible, setPanelVisible } from './panelVisible';

// The card's animations are stood in for by promises the test settles. Like
// the animation library, a new animation stops the running one and leaves its
// promise pending.

function setup() {
  const log: string[] = [];
  const animations: { state: CardState; finish: () => void }[] = [];
  const frames: (() => void)[] = [];
  const bridge = {
    hidePanel: vi.fn(async () => void log.push('hidePanel')),
    dockBubble: vi.fn(async () => void log.push('dockBubble')),
    setPanelExpanded: vi.fn(async (expanded: boolean) => void log.push(`setPanelExpanded ${expanded}`)),
  };
  const report = vi.fn();
  const sequences = createPanelSequences({
    bridge,
    animateCard(state, instant) {
      log.push(instant ? `jump ${state}` : `animate ${state}`);
      animations.length = 0;
      if (instant) return Promise.resolve();
      return new Promise((resolve) => animations.push({ state, finish: () => resolve() }));
    },
    setOrigin: (x, y) => log.push(`origin ${x} ${y}`),
    setDockedBubbleOpen: (open) => log.push(`docked bubble ${open ? 'open' : 'closed'}`),
    setExpanded: (expanded) => log.push(`expanded ${expanded}`),
    afterTwoFrames: (task) => frames.push(task),
    report,
  });
  const settle = () => new Promise((r) => setTimeout(r));
  /** Finishes every animation running now. */
  const finishAnimations = async () => {
    for (const animation of animations.splice(0)) animation.finish();
    await settle();
  };
  return { log, bridge, report, sequences, frames, finishAnimations, settle };
}

afterEach(() => setPanelVisible(false));

describe('the panel card', () => {
  it('opens from the given point and docks the bubble two frames later', async () => {
    const { log, sequences, frames, settle } = setup();
    sequences.open({ originX: 382, originY: 654 });
    await settle();
    expect(isPanelVisible()).toBe(true);
    expect(log).toEqual(['origin 370 642', 'docked bubble open', 'jump closed', 'animate open']);
    frames.splice(0).forEach((task) => task());
    await settle();
    expect(log.at(-1)).toBe('dockBubble');
  });

  it('plays one close animation and hides the panel once for two quick close requests', async () => {
    const { log, bridge, sequences, frames, finishAnimations } = setup();
    sequences.open({ originX: 382, originY: 654 });
    frames.splice(0).forEach((task) => task());
    await finishAnimations();
    log.length = 0;

    const first = sequences.close(); // the close button
    const second = sequences.close(); // the host's panel:close right after
    await finishAnimations();
    await Promise.all([first, second]);
    expect(log).toEqual(['docked bubble closed', 'animate closed', 'hidePanel']);
    expect(bridge.hidePanel).toHaveBeenCalledTimes(1);
    expect(isPanelVisible()).toBe(false);

    // Closed until the next opening: later requests are ignored too.
    await sequences.close();
    expect(bridge.hidePanel).toHaveBeenCalledTimes(1);
  });

  it('turns round while still opening and hides the window', async () => {
    const { log, bridge, sequences, finishAnimations } = setup();
    sequences.open({ originX: 100, originY: 100 });
    await Promise.resolve();
    const closed = sequences.close();
    await finishAnimations();
    await closed;
    expect(log.filter((entry) => entry.startsWith('animate'))).toEqual(['animate open', 'animate closed']);
    expect(bridge.hidePanel).toHaveBeenCalledTimes(1);
  });

  it('opens again after a close and closes again', async () => {
    const { bridge, sequences, finishAnimations } = setup();
    for (let round = 0; round < 2; round++) {
      sequences.open({ originX: 10, originY: 10 });
      await finishAnimations();
      const closed = sequences.close();
      await finishAnimations();
      await closed;
    }
    expect(bridge.hidePanel).toHaveBeenCalledTimes(2);
  });

  it('switches the size while hidden behind the resizing look, and back', async () => {
    const { log, sequences, finishAnimations } = setup();
    for (const target of [true, false]) {
      log.length = 0;
      const toggled = sequences.toggleExpanded();
      await finishAnimations(); // resizing
      await finishAnimations(); // open
      await toggled;
      expect(log).toEqual(['animate resizing', `setPanelExpanded ${target}`, `expanded ${target}`, 'animate open']);
    }
  });

  it('shows the card again at the old size when the host refuses the new one', async () => {
    const { log, bridge, report, sequences, finishAnimations } = setup();
    bridge.setPanelExpanded.mockRejectedValueOnce('no monitor found');
    const toggled = sequences.toggleExpanded();
    await finishAnimations();
    await finishAnimations();
    await toggled;
    expect(log).toEqual(['animate resizing', 'animate open']);
    expect(report).toHaveBeenCalledWith('no monitor found');

    // The next toggle still aims at the expanded size.
    log.length = 0;
    const again = sequences.toggleExpanded();
    await finishAnimations();
    await finishAnimations();
    await again;
    expect(log).toContain('setPanelExpanded true');
  });

  it('finishes a close that lands while the host is switching the size, and closes again after the next opening', async () => {
    const { log, bridge, sequences, finishAnimations, settle } = setup();
    sequences.open({ originX: 10, originY: 10 });
    await finishAnimations();
    let answer = () => {};
    bridge.setPanelExpanded.mockImplementationOnce(() => new Promise<undefined>((resolve) => (answer = () => resolve(undefined))));
    const toggled = sequences.toggleExpanded();
    await finishAnimations(); // the resizing look; the host now switches the size
    log.length = 0;
    const closed = sequences.close();
    answer();
    await settle(); // the size switch ends while the card is closing
    await finishAnimations();
    expect(bridge.hidePanel).toHaveBeenCalledTimes(1);
    await Promise.all([toggled, closed]);
    expect(log).toEqual(['docked bubble closed', 'animate closed', 'expanded true', 'hidePanel']);

    sequences.open({ originX: 10, originY: 10 });
    await finishAnimations();
    const again = sequences.close();
    await finishAnimations();
    await again;
    expect(bridge.hidePanel).toHaveBeenCalledTimes(2);
  });

  it("takes the host's expanded flag read at load, so the next toggle goes back to compact", async () => {
    const { log, sequences, finishAnimations } = setup();
    sequences.adoptExpanded(true);
    const toggled = sequences.toggleExpanded();
    await finishAnimations();
    await finishAnimations();
    await toggled;
    expect(log).toEqual(['expanded true', 'animate resizing', 'setPanelExpanded false', 'expanded false', 'animate open']);
  });
});
