// Records a feature keeps on this device for one user (unsent messages,
// drafts), in IndexedDB: a finished write there has left the page's process,
// so it survives the app being killed a moment later, which a localStorage
// write does not (the browser commits those seconds later). They go when the
// session ends, with everything else the page stored.
//
// Without IndexedDB (tests, some private modes) localStorage stands in.

const DATABASE = 'zelvo-kept';
const STORE = 'records';

export interface KeptCollection<T> {
  /** Every record of this kind and user, in no particular order. */
  all(): Promise<T[]>;
  put(id: string, value: T): Promise<void>;
  remove(id: string): Promise<void>;
}

let opening: Promise<IDBDatabase> | null = null;

function done<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });
}

function database(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => {
      const db = request.result;
      // Let a removal (the session ending, in this tab or another) go ahead.
      db.onversionchange = () => {
        db.close();
        opening = null;
      };
      resolve(db);
    };
    request.onerror = () => {
      opening = null;
      reject(request.error ?? new Error('IndexedDB unavailable'));
    };
  });
  return opening;
}

/** Runs `work` in a transaction and settles when it has committed. */
async function inTransaction<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await database();
  const transaction = db.transaction(STORE, mode);
  const result = done(work(transaction.objectStore(STORE)));
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB transaction failed'));
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB transaction aborted'));
  });
  return result;
}

function indexedCollection<T>(kind: string, userId: string): KeptCollection<T> {
  const range = () => IDBKeyRange.bound([kind, userId], [kind, userId, []]);
  return {
    all: () => inTransaction('readonly', (store) => store.getAll(range()) as IDBRequest<T[]>),
    put: (id, value) => inTransaction('readwrite', (store) => store.put(value, [kind, userId, id])).then(() => undefined),
    remove: (id) => inTransaction('readwrite', (store) => store.delete([kind, userId, id])),
  };
}

function localCollection<T>(kind: string, userId: string): KeptCollection<T> {
  const key = `zelvo-kept:${kind}:${userId}`;
  const read = (): Record<string, T> => {
    try {
      const parsed: unknown = JSON.parse(localStorage.getItem(key) ?? '{}');
      return typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, T>) : {};
    } catch {
      return {};
    }
  };
  const write = (records: Record<string, T>) => {
    try {
      localStorage.setItem(key, JSON.stringify(records));
    } catch {
      // nothing to keep it in
    }
  };
  return {
    all: async () => Object.values(read()),
    put: async (id, value) => write({ ...read(), [id]: value }),
    async remove(id) {
      const records = read();
      delete records[id];
      write(records);
    },
  };
}

/** The records of `kind` kept for `userId`. */
export function keptCollection<T>(kind: string, userId: string): KeptCollection<T> {
  return typeof indexedDB === 'undefined' ? localCollection<T>(kind, userId) : indexedCollection<T>(kind, userId);
}

/** Removes every kept record of every user; the localStorage stand-in goes with `localStorage.clear()`. */
export function forgetKeptRecords(): Promise<void> {
  if (typeof indexedDB === 'undefined') return Promise.resolve();
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase(DATABASE);
    request.onsuccess = () => resolve();
    request.onerror = () => resolve();
    request.onblocked = () => resolve();
  });
}
