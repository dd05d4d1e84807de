// Which messages are mounted: at most `MAX_MOUNTED` in a row, counted from the
// end, so a long conversation costs what the reader can see plus a margin. The
// window moves by `STEP` when the reader nears one of its edges.

export const INITIAL_MOUNTED = 60;
export const MAX_MOUNTED = 150;
export const STEP = 40;

export interface MessageWindow {
  /** Mounted messages. */
  readonly size: number;
  /** Messages after the window (0: it reaches the newest). */
  readonly endOffset: number;
}

export const atEnd: MessageWindow = { size: INITIAL_MOUNTED, endOffset: 0 };

/** The index range [start, end) of `total` messages. */
export function windowRange(window: MessageWindow, total: number): { start: number; end: number } {
  const end = Math.max(0, total - window.endOffset);
  return { start: Math.max(0, end - window.size), end };
}

/** The reader nears the top: mount older messages, dropping newer ones beyond the limit. Unchanged when none are left above. */
export function towardsStart(window: MessageWindow, total: number): MessageWindow {
  const { start } = windowRange(window, total);
  if (start === 0) return window;
  const grown = window.size + Math.min(STEP, start);
  if (grown <= MAX_MOUNTED) return { ...window, size: grown };
  return { size: MAX_MOUNTED, endOffset: window.endOffset + (grown - MAX_MOUNTED) };
}

/** The reader nears the bottom: mount newer messages, dropping older ones beyond the limit. */
export function towardsEnd(window: MessageWindow): MessageWindow {
  if (window.endOffset === 0) return window;
  return { size: window.size, endOffset: Math.max(0, window.endOffset - STEP) };
}
