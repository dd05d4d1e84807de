import { useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { TourOverlay } from './TourOverlay';
import type { TourStep } from './tourSteps';
import { useGuidedTour } from './useGuidedTour';
import { HelpIcon } from '../ui/icons';
import styles from './ReplayButton.module.css';

export const MOBILE_TOUR_SLOT_ID = 'mobile-tour-slot';

interface ModuleTourProps {
  readonly tourId: string;
  readonly steps: readonly TourStep[];
  /** Draws the owner's replay control; it gets the function that starts the tour again. */
  readonly children?: (replay: () => void) => ReactNode;
}

/** The application tour: starts for a new user and does not wait for any other. */
export function ModuleTour({ tourId, steps, children }: ModuleTourProps) {
  const tour = useGuidedTour(tourId, steps, false);
  return (
    <>
      {children?.(tour.start)}
      <TourOverlay tour={tour} />
    </>
  );
}

function ReplayButton({ onClick, className }: { onClick: () => void; className?: string }) {
  return (
    <button type="button" className={className} title="How to use this page" aria-label="How to use this page" onClick={onClick}>
      <HelpIcon size={18} />
    </button>
  );
}

/**
 * A page's own tour, after the application tour. It shows its replay button
 * where it is placed (wide layout) and another in the shell's header slot
 * (compact layout).
 */
export function PageTour({ tourId, steps }: { tourId: string; steps: readonly TourStep[] }) {
  const tour = useGuidedTour(tourId, steps, true);
  const [slot, setSlot] = useState<HTMLElement | null>(null);
  useEffect(() => setSlot(document.getElementById(MOBILE_TOUR_SLOT_ID)), []);
  return (
    <>
      <ReplayButton className={`${styles.replay} hide-mobile`} onClick={tour.start} />
      {slot !== null && createPortal(<ReplayButton className={styles.replay} onClick={tour.start} />, slot)}
      <TourOverlay tour={tour} />
    </>
  );
}
