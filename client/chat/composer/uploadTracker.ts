// The uploads running now, for the progress list. Each entry lives from the
// start of its upload until it settles.

export interface UploadEntry {
  readonly id: number;
  readonly fileName: string;
  readonly mimeType: string;
  readonly sizeBytes: number;
  readonly progress: number;
  readonly status: 'uploading' | 'processing';
}

export interface UploadTracker {
  entries(): readonly UploadEntry[];
  subscribe(listener: () => void): () => void;
  /** Adds an entry at 0; answers its progress report and its end. */
  start(file: { name: string; size: number }, mimeType: string): { progress: (fraction: number) => void; finish: () => void };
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
    start(file, mimeType) {
      const id = nextId++;
      change([...list, { id, fileName: file.name, mimeType, sizeBytes: file.size, progress: 0, status: 'uploading' }]);
      return {
        progress(fraction) {
          const progress = Math.min(1, Math.max(0, fraction));
          change(list.map((entry) => (entry.id === id ? { ...entry, progress, status: progress >= 1 ? 'processing' : 'uploading' } : entry)));
        },
        finish() {
          if (list.some((entry) => entry.id === id)) change(list.filter((entry) => entry.id !== id));
        },
      };
    },
  };
}
