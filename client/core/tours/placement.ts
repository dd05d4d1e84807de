// Where a tour's tooltip goes beside its anchor, kept on screen.

export type Placement = 'top' | 'bottom' | 'left' | 'right';

export interface AnchorBox {
  readonly top: number;
  readonly left: number;
  readonly right: number;
  readonly bottom: number;
}

export interface Viewport {
  readonly width: number;
  readonly height: number;
}

export interface TooltipPosition {
  readonly placement: Placement;
  readonly width: number;
  readonly left: number;
  /** Distance of the tooltip's top edge from the viewport's top, for every placement but `top`. */
  readonly top?: number;
  /** Distance of the tooltip's bottom edge from the viewport's bottom, for `top`. */
  readonly bottom?: number;
  readonly maxHeight: number;
}

export const TOOLTIP_WIDTH = 320;
export const ANCHOR_GAP = 8;
export const SCREEN_MARGIN = 12;
export const NARROW_SCREEN = 640;

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * `height`, the tooltip's own height once drawn, keeps all of it on screen: a tooltip that
 * would not fit above or below its anchor goes to the other side when it fits there, and
 * otherwise its far edge is pushed back inside the margin too (over the anchor if need be).
 */
export function placeTooltip(anchor: AnchorBox, viewport: Viewport, wanted: Placement = 'bottom', height = 0): TooltipPosition {
  const width = Math.min(TOOLTIP_WIDTH, viewport.width - 2 * SCREEN_MARGIN);
  const sideways = wanted === 'left' || wanted === 'right';
  // A narrow screen has no room beside the anchor: go above or below it, towards the larger half.
  const side: Placement = viewport.width < NARROW_SCREEN && sideways ? (anchor.top > viewport.height / 2 ? 'top' : 'bottom') : wanted;
  const fitsBelow = anchor.bottom + ANCHOR_GAP + height <= viewport.height - SCREEN_MARGIN;
  const fitsAbove = anchor.top - ANCHOR_GAP - height >= SCREEN_MARGIN;
  // Only a drawn tooltip (its height known) changes sides.
  const flip = height > 0 && ((side === 'bottom' && !fitsBelow && fitsAbove) || (side === 'top' && !fitsAbove && fitsBelow));
  const placement: Placement = flip ? (side === 'bottom' ? 'top' : 'bottom') : side;

  let left: number;
  let top: number | undefined;
  let bottom: number | undefined;
  switch (placement) {
    case 'bottom':
      top = anchor.bottom + ANCHOR_GAP;
      left = anchor.left;
      break;
    case 'top':
      bottom = viewport.height - anchor.top + ANCHOR_GAP;
      left = anchor.left;
      break;
    case 'left':
      top = anchor.top;
      left = anchor.left - ANCHOR_GAP - width;
      break;
    case 'right':
      top = anchor.top;
      left = anchor.right + ANCHOR_GAP;
      break;
  }
  const maxHeight = viewport.height - 2 * SCREEN_MARGIN;
  const vertical = (edge: number) => clamp(edge, SCREEN_MARGIN, viewport.height - SCREEN_MARGIN - Math.min(height, maxHeight));
  return {
    placement,
    width,
    left: clamp(left, SCREEN_MARGIN, viewport.width - width - SCREEN_MARGIN),
    ...(top !== undefined ? { top: vertical(top) } : {}),
    ...(bottom !== undefined ? { bottom: vertical(bottom) } : {}),
    maxHeight,
  };
}
