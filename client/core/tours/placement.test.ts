import { placeTooltip, type AnchorBox } from './placement';

const box = (left: number, top: number, width = 100, height = 40): AnchorBox => ({ left, top, right: left + width, bottom: top + height });

describe('tooltip placement', () => {
  const wide = { width: 1280, height: 800 };

  it.each([
    ['bottom', box(100, 100), { placement: 'bottom', top: 148, left: 100 }],
    ['top', box(100, 500), { placement: 'top', bottom: 308, left: 100 }],
    ['right', box(100, 200), { placement: 'right', top: 200, left: 208 }],
    ['left', box(600, 200), { placement: 'left', top: 200, left: 272 }],
  ] as const)('puts a %s tooltip 8 px from its anchor', (placement, anchor, expected) => {
    expect(placeTooltip(anchor, wide, placement)).toEqual({ width: 320, maxHeight: 776, ...expected });
  });

  it('falls back to below the anchor', () => {
    expect(placeTooltip(box(10, 10), wide).placement).toBe('bottom');
  });

  describe('on a 500 px wide window', () => {
    const narrow = { width: 500, height: 800 };

    it.each([
      ['right', 'lower', box(20, 600), 'top'],
      ['right', 'upper', box(20, 100), 'bottom'],
      ['left', 'lower', box(300, 401), 'top'],
      ['left', 'exact middle', box(300, 400), 'bottom'],
    ] as const)('a %s step whose anchor sits in the %s half goes %s', (placement, _half, anchor, expected) => {
      expect(placeTooltip(anchor, narrow, placement).placement).toBe(expected);
    });

    it('keeps top and bottom steps as asked', () => {
      expect(placeTooltip(box(20, 600), narrow, 'bottom').placement).toBe('bottom');
    });

    it('narrows the tooltip to the window less its margins', () => {
      expect(placeTooltip(box(20, 100), { width: 300, height: 600 }, 'bottom')).toMatchObject({ width: 276, left: 12 });
    });
  });

  describe('clamping to the screen', () => {
    it.each([
      ['an anchor at the very right edge', box(1250, 100, 30), 'bottom', { left: 1280 - 320 - 12 }],
      ['a right step beside an anchor at the right edge', box(1200, 100, 80), 'right', { left: 948 }],
      ['a left step beside an anchor at the left edge', box(0, 100, 40), 'left', { left: 12 }],
      ['an anchor at the bottom edge', box(100, 790, 100, 40), 'bottom', { top: 788 }],
      ['a top step above an anchor at the very top', box(100, 0, 100, 20), 'top', { bottom: 788 }],
      ['a right step beside an anchor above the screen', box(100, -50), 'right', { top: 12 }],
    ] as const)('keeps 12 px from the edge for %s', (_name, anchor, placement, expected) => {
      expect(placeTooltip(anchor, wide, placement)).toMatchObject(expected);
    });

    it.each([
      ['a bottom step with room below', box(100, 100), 'bottom', { placement: 'bottom', top: 148 }],
      ['a bottom step without room below: above', box(100, 600), 'bottom', { placement: 'top', bottom: 208 }],
      ['a top step without room above: below', box(100, 150), 'top', { placement: 'bottom', top: 198 }],
      ['a bottom step with room on neither side: pushed up', box(100, 200, 100, 500), 'bottom', { placement: 'bottom', top: 800 - 12 - 200 }],
      ['a top step with room on neither side: pushed down', box(100, 200, 100, 500), 'top', { placement: 'top', bottom: 800 - 12 - 200 }],
    ] as const)('keeps the whole of a 200 px tall tooltip on screen for %s', (_name, anchor, placement, expected) => {
      expect(placeTooltip(anchor, wide, placement, 200)).toMatchObject(expected);
    });

    it('lets a tooltip taller than the screen start at the top margin and scroll inside', () => {
      expect(placeTooltip(box(100, 600), wide, 'bottom', 2000)).toMatchObject({ top: 12, maxHeight: 776 });
    });
  });
});
