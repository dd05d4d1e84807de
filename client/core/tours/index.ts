export { ModuleTour, PageTour, MOBILE_TOUR_SLOT_ID } from './ModuleTour';
export { placeTooltip, type Placement, type TooltipPosition } from './placement';
export { APP_TOUR_ID, APP_TOUR_STEPS, CHAT_PAGE_TOUR, SCRUM_PAGE_TOUR, SETTINGS_PAGE_TOUR, type TourStep } from './tourSteps';
export { useGuidedTour } from './useGuidedTour';
export { isAnchorVisible, useTour, type TourControls } from './useTour';
