// The reference for bench/chatTimeline.mts: the timeline's window replaced by
// one that mounts every loaded message, i.e. a plain list rendering everything.

export const INITIAL_MOUNTED = Number.POSITIVE_INFINITY;
export const MAX_MOUNTED = Number.POSITIVE_INFINITY;
export const STEP = 0;

export interface MessageWindow {
  readonly size: number;
  readonly endOffset: number;
}

export const atEnd: MessageWindow = { size: Number.POSITIVE_INFINITY, endOffset: 0 };

export function windowRange(_window: MessageWindow, total: number): { start: number; end: number } {
  return { start: 0, end: total };
}

export const towardsStart = (window: MessageWindow): MessageWindow => window;
export const towardsEnd = (window: MessageWindow): MessageWindow => window;
