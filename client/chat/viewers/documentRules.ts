import { ApiError, NETWORK_FAILURE_TEXT } from '../../core/transport/ApiError';

// The document viewer's decisions, free of the PDF renderer and of React.

/** The largest canvas drawn for one page, in device pixels. */
export const MAX_CANVAS_PIXELS = 16_000_000;
/** How long the zoom rests before the page is drawn again at the new scale. */
export const SETTLE_MS = 150;

export const PREVIEW_MISSING_TEXT = 'Previews aren’t available on the server yet. You can download the file to open it.';
export const PREVIEW_NETWORK_TEXT = 'Couldn’t load the preview. Check your connection and try again.';
export const PREVIEW_BROKEN_TEXT = 'This file couldn’t be opened.';

/** What the stage says when the preview could not be loaded or opened. */
export function previewErrorText(error: unknown): string {
  if (error instanceof ApiError && error.kind === 'network') return PREVIEW_NETWORK_TEXT;
  if (error instanceof TypeError && error.message === NETWORK_FAILURE_TEXT) return PREVIEW_NETWORK_TEXT;
  if (error instanceof Error && error.message === 'Request failed: 404') return PREVIEW_MISSING_TEXT;
  if (error instanceof Error && error.message !== '') return error.message;
  return PREVIEW_BROKEN_TEXT;
}

export interface Size {
  readonly width: number;
  readonly height: number;
}

export interface PageLayout {
  /** The page's size on the screen, in CSS pixels. */
  readonly display: Size;
  /** The canvas's backing store, in device pixels. */
  readonly canvas: Size;
  /** Device pixels per CSS pixel actually drawn. */
  readonly pixelRatio: number;
  /** The renderer's scale: page units to canvas pixels. */
  readonly renderScale: number;
}

/**
 * A page fitted into the stage and drawn sharp enough for the device and the
 * settled zoom, but never into more than `MAX_CANVAS_PIXELS`.
 */
export function pageLayout(page: Size, stage: Size, devicePixelRatio: number | undefined, settledScale: number): PageLayout {
  const fit = Math.min(stage.width / page.width, stage.height / page.height);
  const width = page.width * fit;
  const height = page.height * fit;
  const wanted = (devicePixelRatio || 1) * settledScale;
  const pixelRatio = Math.min(wanted, Math.sqrt(MAX_CANVAS_PIXELS / (width * height)));
  return {
    display: { width: Math.floor(width), height: Math.floor(height) },
    canvas: { width: Math.floor(width * pixelRatio), height: Math.floor(height * pixelRatio) },
    pixelRatio,
    renderScale: fit * pixelRatio,
  };
}

/** The stage's inner size counts as changed only when a side moves by a whole pixel. */
export const stageChanged = (before: Size | null, after: Size) =>
  before === null || Math.abs(before.width - after.width) >= 1 || Math.abs(before.height - after.height) >= 1;

/** Page moves, from 1; the last page is unknown (null) until the document has loaded. */
export const nextPage = (page: number, count: number | null) => Math.min(page + 1, count ?? 1);
export const previousPage = (page: number) => Math.max(1, page - 1);

/** The zoom level button's reading. */
export const zoomReading = (scale: number) => (scale > 1 ? `${Math.round(scale * 100)}%` : 'Fit');

/** The stage's words while nothing can be shown yet. */
export function waitingText(progress: number, slideDeck: boolean): string {
  if (progress > 0 && progress < 1) return `Loading… ${Math.round(progress * 100)}%`;
  return slideDeck ? 'Preparing slides… the first time can take a few seconds.' : 'Loading…';
}

export type DocumentKey = 'close' | 'next' | 'previous' | 'first' | 'last' | 'zoomIn' | 'zoomOut' | 'reset';

const DOCUMENT_KEYS: Record<string, DocumentKey> = {
  Escape: 'close',
  ArrowRight: 'next',
  ArrowDown: 'next',
  PageDown: 'next',
  ' ': 'next',
  ArrowLeft: 'previous',
  ArrowUp: 'previous',
  PageUp: 'previous',
  Home: 'first',
  End: 'last',
  '+': 'zoomIn',
  '=': 'zoomIn',
  '-': 'zoomOut',
  _: 'zoomOut',
  '0': 'reset',
};

/** The viewer's command for a key, and whether the key's own action is suppressed. */
export function documentKey(key: string): { command: DocumentKey; suppress: boolean } | null {
  const command = DOCUMENT_KEYS[key];
  if (command === undefined) return null;
  return { command, suppress: command !== 'close' && command !== 'first' && command !== 'last' };
}
