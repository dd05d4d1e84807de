// The panel geometry rules restated for the tests, in physical pixels, so the
// expected positions are worked out the same way at every scale.
import type { Rect } from './display.ts';

export interface Placement {
  panel: Rect;
  bubble: { x: number; y: number };
  originX: number;
  originY: number;
}

export function panelGeometry(area: Rect, s: number, logical: { width: number; height: number }, bubbleSize: number) {
  const width = Math.round(Math.min(logical.width * s, area.width - 16 * s));
  const height = Math.round(Math.min(logical.height * s, area.height - 16 * s));
  const offX = Math.round(bubbleSize / 2 + 42 * s - width);
  const offY = Math.round(bubbleSize / 2 + 46 * s - height);
  return { width, height, offX, offY };
}

export function placePanel(
  area: Rect,
  s: number,
  logical: { width: number; height: number },
  bubble: { x: number; y: number },
  bubbleSize: number,
): Placement {
  const g = panelGeometry(area, s, logical, bubbleSize);
  const m = Math.round(8 * s);
  const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), Math.max(hi, lo));
  const x = clamp(bubble.x + g.offX, area.x + m, area.x + area.width - m - g.width);
  const y = clamp(bubble.y + g.offY, area.y + m, area.y + area.height - m - g.height);
  return {
    panel: { x, y, width: g.width, height: g.height },
    bubble: { x: x - g.offX, y: y - g.offY },
    originX: (g.width - 42 * s) / s,
    originY: (g.height - 46 * s) / s,
  };
}
