import { useEffect, useRef, useState } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import { CloseIcon, MinusIcon, PlusIcon, ChevronLeftIcon, ChevronRightIcon } from '../ui/chatIcons';
import { viewTransform, useZoomPan } from './useZoomPan';
import { ViewerFrame } from './ViewerFrame';
import styles from './Viewers.module.css';

export interface Photo {
  readonly id: string;
  readonly src: string;
  readonly alt: string;
  readonly caption: string;
}

const BUTTON_ZOOM = 1.5;
/** A press and release further apart than this is a drag, not a click. */
const CLICK_SLOP_PX = 6;

interface PhotoViewerProps {
  readonly photos: readonly Photo[];
  /** The open photo; null (or outside the list) shows nothing. */
  readonly index: number | null;
  readonly onIndex: (index: number | null) => void;
}

export function PhotoViewer({ photos, index, onIndex }: PhotoViewerProps) {
  if (index === null || index < 0 || index >= photos.length) return null;
  return <OpenPhotoViewer photos={photos} index={index} onIndex={onIndex} />;
}

function OpenPhotoViewer({ photos, index, onIndex }: { photos: readonly Photo[]; index: number; onIndex: (index: number | null) => void }) {
  const photo = photos[index]!;
  const count = photos.length;
  const [loading, setLoading] = useState<{ id: string; state: 'loading' | 'loaded' | 'failed' }>({ id: photo.id, state: 'loading' });
  const state = loading.id === photo.id ? loading.state : 'loading';
  const move = (to: number) => {
    if (to < 0 || to >= count) return;
    zoom.reset();
    onIndex(to);
  };
  const zoom = useZoomPan((swipe) => move(swipe === 'next' ? index + 1 : index - 1));
  const pressedAt = useRef<{ x: number; y: number } | null>(null);

  const reset = zoom.reset;
  useEffect(() => reset(), [photo.id, reset]);

  const onKey = (event: KeyboardEvent, close: () => void) => {
    const actions: Record<string, () => void> = {
      Escape: close,
      ArrowRight: () => move(index + 1),
      ArrowLeft: () => move(index - 1),
      '+': () => zoom.zoomBy(BUTTON_ZOOM),
      '=': () => zoom.zoomBy(BUTTON_ZOOM),
      '-': () => zoom.zoomBy(1 / BUTTON_ZOOM),
    };
    const action = actions[event.key];
    if (action === undefined) return false;
    event.preventDefault();
    event.stopPropagation();
    action();
    return true;
  };

  return (
    <ViewerFrame label={`Photo ${index + 1} of ${count}`} onClose={() => onIndex(null)} onKey={onKey}>
      {(close) => (
        <div className={styles.photoLayout}>
          <div className={styles.toolbar}>
            <span className={styles.counter}>{count > 1 ? `${index + 1} / ${count}` : ''}</span>
            <span className={styles.tools}>
              <button type="button" className={styles.tool} aria-label="Zoom out" title="Zoom out" disabled={!zoom.zoomed} onClick={() => zoom.zoomBy(1 / BUTTON_ZOOM)}>
                <MinusIcon size={18} />
              </button>
              <button type="button" className={styles.tool} aria-label="Zoom in" title="Zoom in" disabled={!zoom.canZoomIn} onClick={() => zoom.zoomBy(BUTTON_ZOOM)}>
                <PlusIcon size={18} />
              </button>
              <button type="button" className={styles.tool} aria-label="Close" title="Close (Esc)" data-viewer-close onClick={close}>
                <CloseIcon size={18} />
              </button>
            </span>
          </div>
          {/* The stage's empty part closes on a click that did not drag; its keys are the window's. */}
          {/* eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions */}
          <div
            className={styles.stage}
            onPointerDownCapture={(event) => (pressedAt.current = { x: event.clientX, y: event.clientY })}
            onClick={(event) => {
              const pressed = pressedAt.current;
              const still = pressed === null || Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) < CLICK_SLOP_PX;
              if (event.target === event.currentTarget && still && !zoom.zoomed) close();
            }}
          >
            {state === 'loading' && (
              <span className={styles.centre}>
                <InlineSpinner size={28} label="Loading photo" />
              </span>
            )}
            {state === 'failed' ? (
              <p className={styles.message}>Couldn’t load this photo</p>
            ) : (
              <img
                key={photo.id}
                src={photo.src}
                alt={photo.alt}
                draggable={false}
                className={`${styles.picture} ${state === 'loaded' ? '' : styles.hidden}`}
                style={{ transform: viewTransform(zoom.view) }}
                onLoad={() => setLoading({ id: photo.id, state: 'loaded' })}
                onError={() => setLoading({ id: photo.id, state: 'failed' })}
                {...zoom.handlers}
              />
            )}
            {index > 0 && (
              <button type="button" className={`${styles.side} ${styles.sideLeft}`} aria-label="Previous photo" title="Previous" onClick={() => move(index - 1)}>
                <ChevronLeftIcon size={22} />
              </button>
            )}
            {index < count - 1 && (
              <button type="button" className={`${styles.side} ${styles.sideRight}`} aria-label="Next photo" title="Next" onClick={() => move(index + 1)}>
                <ChevronRightIcon size={22} />
              </button>
            )}
          </div>
          {photo.caption !== '' && <p className={styles.caption}>{photo.caption}</p>}
        </div>
      )}
    </ViewerFrame>
  );
}
