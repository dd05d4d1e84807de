// The uploads running now, for the progress list. Each entry lives from the
// start of its upload until it settles; one that failed on the network stays,
// failed, with its retry, until it is retried or dismissed.

export interface UploadEntry {
  readonly id: number;
  readonly fileName: string;
  readonly mimeType: string;
  readonly sizeBytes: number;
  readonly progress: number;
  readonly status: 'uploading' | 'processing' | 'failed';
  /** A failed entry's "Retry". */
  readonly retry?: () => void;
}

export interface UploadEntryControl {
  progress: (fraction: number) => void;
  finish: () => void;
  /** Keeps the entry, failed, with `retry` for the list's "Retry". */
  fail: (retry: () => void) => void;
  /** The retry started: back to uploading from 0. */
  restart: () => void;
}

export interface UploadTracker {
  entries(): readonly UploadEntry[];
  subscribe(listener: () => void): () => void;
  /** Adds an entry at 0; answers its progress report and its end. */
  start(file: { name: string; size: number }, mimeType: string): UploadEntryControl;
  /** Takes a failed entry off the list. */
  dismiss(id: number): void;
}

let nextId = 1;

export function createUploadTracker(): UploadTracker {
  let list: readonly UploadEntry[] = [];
  const listeners = new Set<() => void>();
  const change = (next: readonly UploadEntry[]) => {
    list = next;
    for (const listener of [...listeners]) listener();
  };
  return {
    entries: () => list,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    dismiss(id) {
      if (list.some((entry) => entry.id === id)) change(list.filter((entry) => entry.id !== id));
    },
    start(file, mimeType) {
      const id = nextId++;
      const set = (next: (entry: UploadEntry) => UploadEntry) => change(list.map((entry) => (entry.id === id ? next(entry) : entry)));
      change([...list, { id, fileName: file.name, mimeType, sizeBytes: file.size, progress: 0, status: 'uploading' }]);
      return {
        progress(fraction) {
          const progress = Math.min(1, Math.max(0, fraction));
          set((entry) => ({ ...entry, progress, status: progress >= 1 ? 'processing' : 'uploading' }));
        },
        finish() {
          if (list.some((entry) => entry.id === id)) change(list.filter((entry) => entry.id !== id));
        },
        fail: (retry) => set((entry) => ({ ...entry, status: 'failed', retry })),
        restart: () => set(({ retry: _retry, ...entry }) => ({ ...entry, progress: 0, status: 'uploading' })),
      };
    },
  };
}
