import { useId, useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { placeTooltip, type AnchorBox } from './placement';
import type { TourControls } from './useTour';
import styles from './TourOverlay.module.css';

const SPOTLIGHT_PADDING = 8;

function measure(selector: string): AnchorBox | null {
  const element = document.querySelector(selector);
  if (element === null) return null;
  const box = element.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return null;
  return { top: box.top, left: box.left, right: box.right, bottom: box.bottom };
}

const sameBox = (a: AnchorBox | null, b: AnchorBox | null) =>
  a === b || (a !== null && b !== null && a.top === b.top && a.left === b.left && a.right === b.right && a.bottom === b.bottom);

/** The spotlight around the current step's anchor and the step's tooltip. */
export function TourOverlay({ tour }: { tour: TourControls }) {
  const { currentStep, stepIndex, totalSteps } = tour;
  const selector = currentStep?.selector ?? null;
  const titleId = useId();
  const [anchor, setAnchor] = useState<AnchorBox | null>(null);
  const [viewport, setViewport] = useState({ width: window.innerWidth, height: window.innerHeight });

  useLayoutEffect(() => {
    if (selector === null) {
      setAnchor(null);
      return;
    }
    let frame = 0;
    const update = () => {
      frame = 0;
      const box = measure(selector);
      setAnchor((shown) => (sameBox(shown, box) ? shown : box));
      const { innerWidth: width, innerHeight: height } = window;
      setViewport((shown) => (shown.width === width && shown.height === height ? shown : { width, height }));
    };
    // A page can still be filling in around the anchor (a bar arriving above it, a card growing
    // open), so the anchor moves without a resize or a scroll: measured again once per frame
    // after any change to the page, and when the anchor itself changes size.
    const soon = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    const element = document.querySelector(selector);
    // An anchor below the fold (the settings' Appearance card on a short screen) is brought into
    // view, so the step points at something the person can see; the scroll then measures again.
    const box = element?.getBoundingClientRect();
    if (element && box && box.width > 0 && (box.top < 0 || box.bottom > window.innerHeight)) {
      element.scrollIntoView?.({ block: 'center', inline: 'nearest' });
    }
    update();
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    document.addEventListener('transitionend', soon, true);
    document.addEventListener('animationend', soon, true);
    const changes = new MutationObserver(soon);
    changes.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
    const sizes = typeof ResizeObserver === 'undefined' || element === null ? null : new ResizeObserver(soon);
    if (sizes !== null && element !== null) sizes.observe(element);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
      document.removeEventListener('transitionend', soon, true);
      document.removeEventListener('animationend', soon, true);
      changes.disconnect();
      sizes?.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [selector]);

  if (currentStep === null || anchor === null) return null;
  const position = placeTooltip(anchor, viewport, currentStep.placement);
  const last = stepIndex === totalSteps - 1;

  return createPortal(
    <>
      <div
        className={styles.spotlight}
        aria-hidden="true"
        style={{
          top: anchor.top - SPOTLIGHT_PADDING,
          left: anchor.left - SPOTLIGHT_PADDING,
          width: anchor.right - anchor.left + 2 * SPOTLIGHT_PADDING,
          height: anchor.bottom - anchor.top + 2 * SPOTLIGHT_PADDING,
        }}
      />
      <section
        role="dialog"
        aria-labelledby={titleId}
        className={styles.tooltip}
        data-placement={position.placement}
        style={{ width: position.width, left: position.left, top: position.top, bottom: position.bottom, maxHeight: position.maxHeight }}
      >
        <p className={styles.counter}>
          Step {stepIndex + 1} of {totalSteps}
        </p>
        <h2 id={titleId} className={styles.title}>
          {currentStep.title}
        </h2>
        <p className={styles.content}>{currentStep.content}</p>
        <div className={styles.actions}>
          <button type="button" className={styles.skip} onClick={tour.skip}>
            Skip tour
          </button>
          <span className={styles.moves}>
            {stepIndex > 0 && (
              <button type="button" className={styles.back} onClick={tour.prev}>
                Back
              </button>
            )}
            <button type="button" className={styles.next} onClick={tour.next}>
              {last ? 'Finish' : 'Next'}
            </button>
          </span>
        </div>
      </section>
    </>,
    document.body,
  );
}
