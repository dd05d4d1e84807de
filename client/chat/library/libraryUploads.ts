import { useSyncExternalStore } from 'react';
import { createUploadTracker } from '../composer/uploadTracker';

// The Library's uploads, app-wide: the progress of files dropped anywhere in
// the app outlives a change of page, and a finished batch tells an open
// Library page to reload.

const tracker = createUploadTracker();
let finishedBatches = 0;
const listeners = new Set<() => void>();

export const libraryUploads = {
  tracker,
  finishedBatches: () => finishedBatches,
  batchFinished() {
    finishedBatches += 1;
    for (const listener of [...listeners]) listener();
  },
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
};

export const useFinishedBatches = () => useSyncExternalStore(libraryUploads.subscribe, libraryUploads.finishedBatches, libraryUploads.finishedBatches);
