import { isInView, onCameIntoView, setPanelVisible } from './panelVisible';

// In a browser tab (these tests' mode) the page is in view while the client is
// shown, the page visible and the window focused.
describe('coming into view in a tab', () => {
  let focused: boolean;
  let visibility: DocumentVisibilityState;
  beforeEach(() => {
    focused = true;
    visibility = 'visible';
    vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    setPanelVisible(true);
  });

  const blur = () => {
    focused = false;
    window.dispatchEvent(new FocusEvent('blur'));
  };
  const focus = () => {
    focused = true;
    window.dispatchEvent(new FocusEvent('focus'));
  };
  const setVisibility = (state: DocumentVisibilityState) => {
    visibility = state;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  // A blur handler can still find the focus in the window: the event itself says it is gone.
  const blurStillFocused = () => window.dispatchEvent(new FocusEvent('blur'));

  it.each<[string, (() => void)[], number]>([
    ['focus lost and found again', [blur, focus], 1],
    ['focus lost while the window still answers that it has it, then found', [blurStillFocused, focus], 1],
    ['hidden and shown again', [() => setVisibility('hidden'), () => setVisibility('visible')], 1],
    ['shown again without the focus, then focused', [blur, () => setVisibility('hidden'), () => setVisibility('visible'), focus], 1],
    ['the client hidden and shown again', [() => setPanelVisible(false), () => setPanelVisible(true)], 1],
    ['a focus while already in view', [focus, () => setVisibility('visible')], 0],
    ['twice away and back', [blur, focus, () => setVisibility('hidden'), () => setVisibility('visible')], 2],
  ])('%s', (_name, steps, calls) => {
    const listener = vi.fn();
    const stop = onCameIntoView(listener);
    for (const step of steps) step();
    stop();
    focus();
    expect(listener).toHaveBeenCalledTimes(calls);
  });

  it('is not in view without the focus, while hidden, or with the client hidden', () => {
    expect(isInView()).toBe(true);
    focused = false;
    expect(isInView()).toBe(false);
    focused = true;
    visibility = 'hidden';
    expect(isInView()).toBe(false);
    visibility = 'visible';
    setPanelVisible(false);
    expect(isInView()).toBe(false);
  });
});
