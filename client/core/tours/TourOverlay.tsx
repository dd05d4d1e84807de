import { useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { placeTooltip, type AnchorBox } from './placement';
import { shownBox, type TourControls } from './useTour';
import styles from './TourOverlay.module.css';

const SPOTLIGHT_PADDING = 8;

const sameBox = (a: AnchorBox | null, b: AnchorBox | null) =>
  a === b || (a !== null && b !== null && a.top === b.top && a.left === b.left && a.right === b.right && a.bottom === b.bottom);

/** Marks the element a tour is drawn within, where that is less than the window (the desktop panel's card). */
const TOUR_STAGE_ATTRIBUTE = 'data-tour-stage';

/**
 * The part of the window a tour may use: the marked stage when there is one, else the window.
 * The desktop panel's window is larger than its card (the docked bubble and a see-through
 * margin, where the pointer passes through to the desktop), so a tooltip or dimming placed
 * there would be out of reach or drawn over the desktop.
 */
function measureStage(): AnchorBox & { radius: string } {
  const element = document.querySelector(`[${TOUR_STAGE_ATTRIBUTE}]`);
  const box = shownBox(element);
  if (element !== null && box !== null) return { ...box, radius: getComputedStyle(element).borderRadius };
  return { top: 0, left: 0, right: window.innerWidth, bottom: window.innerHeight, radius: '0px' };
}

/** The spotlight around the current step's anchor and the step's tooltip. */
export function TourOverlay({ tour }: { tour: TourControls }) {
  const { currentStep, stepIndex, totalSteps } = tour;
  const selector = currentStep?.selector ?? null;
  const titleId = useId();
  const [anchor, setAnchor] = useState<AnchorBox | null>(null);
  const [stage, setStage] = useState(measureStage);
  const tooltipRef = useRef<HTMLElement>(null);
  const [tooltipHeight, setTooltipHeight] = useState(0);
  // Drawn once, the tooltip's height is known and it is placed again wholly inside, before the frame is painted.
  useLayoutEffect(() => {
    const drawn = tooltipRef.current?.offsetHeight ?? 0;
    if (drawn !== tooltipHeight) setTooltipHeight(drawn);
  }, [tooltipHeight, stepIndex, anchor, stage]);

  useLayoutEffect(() => {
    if (selector === null) {
      setAnchor(null);
      return;
    }
    let frame = 0;
    const update = () => {
      frame = 0;
      const box = shownBox(document.querySelector(selector));
      setAnchor((shown) => (sameBox(shown, box) ? shown : box));
      const area = measureStage();
      setStage((shown) => (sameBox(shown, area) && shown.radius === area.radius ? shown : area));
    };
    // A page can still be filling in around the anchor (a bar arriving above it, a card growing
    // open), so the anchor moves without a resize or a scroll: measured again once per frame
    // after any change to the page, and when the anchor itself changes size.
    const soon = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    const element = document.querySelector(selector);
    // An anchor below the fold of the stage (the settings' Appearance card on a short screen, or
    // below the panel's card) is brought into view, so the step points at something the person
    // can see; the scroll then measures again.
    const box = shownBox(element);
    const area = measureStage();
    if (element !== null && box !== null && (box.top < area.top || box.bottom > area.bottom)) {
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
  // Everything below is placed within the stage, in the stage's own coordinates.
  const inStage = { top: anchor.top - stage.top, left: anchor.left - stage.left, right: anchor.right - stage.left, bottom: anchor.bottom - stage.top };
  const position = placeTooltip(inStage, { width: stage.right - stage.left, height: stage.bottom - stage.top }, currentStep.placement, tooltipHeight);
  const last = stepIndex === totalSteps - 1;

  return createPortal(
    <div
      className={styles.stage}
      style={{ top: stage.top, left: stage.left, width: stage.right - stage.left, height: stage.bottom - stage.top, borderRadius: stage.radius }}
    >
      <div
        className={styles.spotlight}
        aria-hidden="true"
        style={{
          top: inStage.top - SPOTLIGHT_PADDING,
          left: inStage.left - SPOTLIGHT_PADDING,
          width: inStage.right - inStage.left + 2 * SPOTLIGHT_PADDING,
          height: inStage.bottom - inStage.top + 2 * SPOTLIGHT_PADDING,
        }}
      />
      <section
        ref={tooltipRef}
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
    </div>,
    document.body,
  );
}
