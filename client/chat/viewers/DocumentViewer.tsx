import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useDialog } from '../../core/dialogs';
import { attachments } from '../../core/transport/catalogue';
import { InlineSpinner } from '../../core/ui/Spinner';
import { ChevronLeftIcon, ChevronRightIcon, CloseIcon, DownloadIcon, MinusIcon, PlusIcon } from '../ui/chatIcons';
import { FileName } from '../ui/FileName';
import { isSlideDeck, unitOf, type FileRecord } from './attachmentKinds';
import { documentKey, nextPage, pageLayout, previewErrorText, previousPage, SETTLE_MS, stageChanged, waitingText, zoomReading, type Size } from './documentRules';
import { useDownloads } from './downloads';
import { isCancelled, openDocument, type OpenedDocument } from './pdfRenderer';
import { useZoomPan, viewTransform } from './useZoomPan';
import { ViewerFrame } from './ViewerFrame';
import styles from './Viewers.module.css';

const KEY_ZOOM = 1.25;

export interface DocumentViewerProps {
  readonly file: FileRecord;
  readonly onClose: () => void;
}

/** The stage's inner size (less its padding), in whole pixels. */
function innerSize(element: HTMLElement): Size {
  const style = getComputedStyle(element);
  const horizontal = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
  const vertical = (parseFloat(style.paddingTop) || 0) + (parseFloat(style.paddingBottom) || 0);
  return { width: Math.floor(element.clientWidth - horizontal), height: Math.floor(element.clientHeight - vertical) };
}

/** One PDF (or the PDF rendition of a slide deck), a page at a time. */
export default function DocumentViewer({ file, onClose }: DocumentViewerProps) {
  const dialogs = useDialog();
  const { progress: downloads, download } = useDownloads(dialogs);
  const unit = unitOf(file.mimeType);
  const [pdf, setPdf] = useState<OpenedDocument | null>(null);
  const [loadProgress, setLoadProgress] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [page, setPage] = useState(1);
  const count = pdf?.pageCount ?? null;

  const zoom = useZoomPan((swipe) => turnTo(swipe === 'next' ? nextPage(page, count) : previousPage(page)));
  const resetZoom = zoom.reset;
  const turnTo = (target: number) => {
    if (target === page) return;
    resetZoom();
    setPage(target);
  };

  // Loading: the preview's bytes, then the document. Closing abandons both.
  useEffect(() => {
    let abandoned = false;
    let opening: { cancel(): void } | null = null;
    attachments
      .preview(file.id, (fraction) => {
        if (!abandoned) setLoadProgress(fraction);
      })
      .then(async (bytes) => {
        if (abandoned) return;
        const { opened, cancel } = openDocument(bytes);
        opening = { cancel };
        const loaded = await opened;
        if (abandoned) loaded.destroy();
        else setPdf(loaded);
      })
      .catch((failure: unknown) => {
        if (!abandoned) setError(previewErrorText(failure));
      });
    return () => {
      abandoned = true;
      opening?.cancel();
    };
  }, [file.id]);

  // The stage's size, on opening and on every resize of a whole pixel.
  const [stage, setStage] = useState<HTMLDivElement | null>(null);
  const [stageSize, setStageSize] = useState<Size | null>(null);
  useLayoutEffect(() => {
    if (stage === null) return;
    const measure = () => {
      const next = innerSize(stage);
      setStageSize((current) => (stageChanged(current, next) ? next : current));
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(stage);
    return () => observer.disconnect();
  }, [stage]);

  // The zoom settles 150 ms after its last change; then the page is drawn at it.
  const [settledScale, setSettledScale] = useState(1);
  const scale = zoom.view.scale;
  useEffect(() => {
    const timer = setTimeout(() => setSettledScale(scale), SETTLE_MS);
    return () => clearTimeout(timer);
  }, [scale]);

  // Drawing: into a fresh canvas that replaces the shown one once drawn, so a
  // failed or cancelled drawing leaves the page as it was.
  const holder = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (pdf === null || stageSize === null || stageSize.width <= 0 || stageSize.height <= 0) return;
    let running: { cancel(): void } | null = null;
    let stopped = false;
    void (async () => {
      try {
        const size = await pdf.pageSize(page);
        if (stopped) return;
        const layout = pageLayout(size, stageSize, window.devicePixelRatio, settledScale);
        const canvas = document.createElement('canvas');
        canvas.width = layout.canvas.width;
        canvas.height = layout.canvas.height;
        canvas.style.width = `${layout.display.width}px`;
        canvas.style.height = `${layout.display.height}px`;
        canvas.className = styles.canvas!;
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `${unit} ${page} of ${pdf.pageCount}`);
        const drawing = pdf.draw(page, canvas, layout.renderScale);
        running = drawing;
        await drawing.done;
        if (stopped) return;
        const place = holder.current;
        if (place === null) return;
        for (const old of place.querySelectorAll('canvas')) {
          // Let the old backing store go at once rather than with the element.
          old.width = 0;
          old.height = 0;
        }
        place.replaceChildren(canvas);
      } catch (failure) {
        if (!isCancelled(failure) && !stopped) console.error('The page could not be drawn', failure);
      }
    })();
    return () => {
      stopped = true;
      running?.cancel();
    };
  }, [pdf, page, stageSize, settledScale, unit]);

  // The document is released with the viewer.
  useEffect(() => () => pdf?.destroy(), [pdf]);

  const startDownload = useCallback(() => void download(file), [download, file]);
  const downloading = downloads.has(file.id);

  const onKey = (event: KeyboardEvent, close: () => void) => {
    const key = documentKey(event.key);
    if (key === null) return false;
    if (key.suppress) event.preventDefault();
    const commands = {
      close,
      next: () => turnTo(nextPage(page, count)),
      previous: () => turnTo(previousPage(page)),
      first: () => turnTo(1),
      last: () => turnTo(count ?? 1),
      zoomIn: () => zoom.zoomBy(KEY_ZOOM),
      zoomOut: () => zoom.zoomBy(1 / KEY_ZOOM),
      reset: resetZoom,
    };
    commands[key.command]();
    return true;
  };

  const lowerUnit = unit.toLowerCase();
  return (
    <ViewerFrame label={`${file.fileName} viewer`} onClose={onClose} onKey={onKey}>
      {(close) => (
        <div className={styles.documentLayout}>
          <div className={styles.toolbar}>
            <span className={styles.title} title={file.fileName}>
              <FileName name={file.fileName} />
            </span>
            <span className={styles.pageCount} aria-live="polite">
              {count !== null ? `${unit} ${page} / ${count}` : ''}
            </span>
            {pdf !== null && (
              <span className={styles.zoomGroup} role="group" aria-label="Zoom">
                <button type="button" className={styles.tool} aria-label="Zoom out" title="Zoom out (−)" disabled={!zoom.zoomed} onClick={() => zoom.zoomBy(1 / KEY_ZOOM)}>
                  <MinusIcon size={18} />
                </button>
                <button
                  type="button"
                  className={styles.level}
                  title="Fit to screen (0)"
                  aria-label={`Zoom ${Math.round(scale * 100)}%, fit to screen`}
                  onClick={resetZoom}
                >
                  {zoomReading(scale)}
                </button>
                <button type="button" className={styles.tool} aria-label="Zoom in" title="Zoom in (+)" disabled={!zoom.canZoomIn} onClick={() => zoom.zoomBy(KEY_ZOOM)}>
                  <PlusIcon size={18} />
                </button>
              </span>
            )}
            <button type="button" className={styles.tool} aria-label={`Download ${file.fileName}`} disabled={downloading} onClick={startDownload}>
              {downloading ? <InlineSpinner size={16} /> : <DownloadIcon size={18} />}
            </button>
            <button type="button" className={styles.tool} aria-label="Close viewer" title="Close (Esc)" data-viewer-close onClick={close}>
              <CloseIcon size={18} />
            </button>
          </div>
          <div ref={setStage} className={styles.stage}>
            {error !== null ? (
              <div className={styles.failure}>
                <p className={styles.message}>{error}</p>
                <button type="button" className={styles.instead} onClick={startDownload}>
                  Download instead
                </button>
              </div>
            ) : pdf === null ? (
              <span className={styles.centre}>
                <InlineSpinner size={28} />
                <span>{waitingText(loadProgress, isSlideDeck(file.mimeType))}</span>
              </span>
            ) : null}
            {error === null && (
              <div
                ref={holder}
                className={pdf === null ? styles.hidden : undefined}
                style={{ transform: viewTransform(zoom.view), touchAction: 'none' }}
                {...(pdf !== null ? zoom.handlers : {})}
              />
            )}
            {count !== null && count > 1 && (
              <>
                <button type="button" className={`${styles.side} ${styles.sideLeft}`} aria-label={`Previous ${lowerUnit}`} disabled={page <= 1} onClick={() => turnTo(previousPage(page))}>
                  <ChevronLeftIcon size={22} />
                </button>
                <button type="button" className={`${styles.side} ${styles.sideRight}`} aria-label={`Next ${lowerUnit}`} disabled={page >= count} onClick={() => turnTo(nextPage(page, count))}>
                  <ChevronRightIcon size={22} />
                </button>
              </>
            )}
          </div>
        </div>
      )}
    </ViewerFrame>
  );
}
