import { useCallback, useEffect, useRef, useState } from 'react';
import type { AnchorBox } from './placement';
import type { TourStep } from './tourSteps';

/** The element's box on the page, when it is there with a box of some size. */
export function shownBox(element: Element | null): AnchorBox | null {
  if (element === null) return null;
  const box = element.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return null;
  return { top: box.top, left: box.left, right: box.right, bottom: box.bottom };
}

/** An anchor counts only when it is on the page with a box of some size. */
export function isAnchorVisible(selector: string): boolean {
  return shownBox(document.querySelector(selector)) !== null;
}

export interface TourControls {
  readonly active: boolean;
  readonly stepIndex: number;
  readonly currentStep: TourStep | null;
  readonly totalSteps: number;
  readonly start: () => void;
  readonly next: () => void;
  readonly prev: () => void;
  readonly skip: () => void;
}

/**
 * Walks through `steps`, passing over those whose anchor is not shown.
 * Finishing, skipping and running past the last step all call `onFinish`.
 */
export function useTour(steps: readonly TourStep[], onFinish: () => void): TourControls {
  const [active, setActive] = useState(false);
  const [stepIndex, setStepIndex] = useState(0);
  const finish = useRef(onFinish);
  useEffect(() => {
    finish.current = onFinish;
  });
  const totalSteps = steps.length;

  useEffect(() => {
    if (!active) return;
    if (stepIndex >= totalSteps) {
      setActive(false);
      finish.current();
      return;
    }
    const step = steps[stepIndex];
    if (step !== undefined && !isAnchorVisible(step.selector)) setStepIndex(stepIndex + 1);
  }, [active, stepIndex, steps, totalSteps]);

  useEffect(() => {
    if (!active) return;
    const onResize = () => {
      const step = steps[stepIndex];
      if (step !== undefined && !isAnchorVisible(step.selector)) setStepIndex(stepIndex + 1);
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [active, stepIndex, steps]);

  const start = useCallback(() => {
    setStepIndex(0);
    setActive(true);
  }, []);

  const next = useCallback(() => {
    const following = stepIndex + 1;
    setStepIndex(following);
    if (following >= totalSteps) {
      setActive(false);
      finish.current();
    }
  }, [stepIndex, totalSteps]);

  const prev = useCallback(() => setStepIndex((index) => Math.max(0, index - 1)), []);

  const skip = useCallback(() => {
    setActive(false);
    finish.current();
  }, []);

  const currentStep = active ? (steps[stepIndex] ?? null) : null;
  return { active, stepIndex, currentStep, totalSteps, start, next, prev, skip };
}
