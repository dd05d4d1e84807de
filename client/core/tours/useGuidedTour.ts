import { useCallback, useEffect } from 'react';
import { useSession } from '../session/SessionProvider';
import { profile } from '../transport/catalogue';
import { APP_TOUR_ID, type TourStep } from './tourSteps';
import { useTour, type TourControls } from './useTour';

/**
 * A tour that starts by itself for a user who has not completed it, and
 * records its completion on the server. Page tours wait until the
 * application tour has been seen.
 */
export function useGuidedTour(tourId: string, steps: readonly TourStep[], waitsForAppTour = true): TourControls {
  const { user, setUser } = useSession();

  const recordCompletion = useCallback(() => {
    profile.completeTour(tourId).then(
      (answer) => {
        const seen = answer.toursSeen;
        if (!Array.isArray(seen) || !seen.every((id) => typeof id === 'string')) return;
        setUser((current) => (current === null ? current : { ...current, toursSeen: seen }));
      },
      () => undefined,
    );
  }, [tourId, setUser]);

  const tour = useTour(steps, recordCompletion);
  const { start } = tour;

  useEffect(() => {
    if (user === null) return;
    if (waitsForAppTour && !user.toursSeen.includes(APP_TOUR_ID)) return;
    if (user.toursSeen.includes(tourId)) return;
    start();
    // Evaluated each time the user record is replaced, not when the flags change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [user]);

  return tour;
}
