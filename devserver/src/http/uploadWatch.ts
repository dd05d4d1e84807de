import type { IncomingMessage } from 'node:http';
import { HttpError } from './errors.js';

/** Why an upload stopped before its file was whole; `status` answers a client that is still there. */
export class UploadStopped extends HttpError {}

/**
 * Watches one upload's connection and aborts it when the client goes away or sends nothing
 * for `idleMs`. Progress is read from the socket's byte count, so the watch never touches
 * the request stream that the form parser reads.
 */
export function watchUpload(request: IncomingMessage, idleMs: number): { signal: AbortSignal; dispose(): void } {
  const controller = new AbortController();
  const socket = request.socket;
  let lastBytes = socket.bytesRead;
  let lastProgress = Date.now();
  const stop = (reason: UploadStopped) => {
    if (!controller.signal.aborted) controller.abort(reason);
  };
  const onClose = () => stop(new UploadStopped(400, 'The upload was interrupted.'));
  const poll = setInterval(
    () => {
      if (socket.bytesRead !== lastBytes) {
        lastBytes = socket.bytesRead;
        lastProgress = Date.now();
      } else if (Date.now() - lastProgress >= idleMs) {
        const seconds = Math.max(1, Math.round(idleMs / 1000));
        stop(
          request.complete
            ? new UploadStopped(400, 'The upload ended before the whole file arrived.')
            : new UploadStopped(408, `The upload stopped: nothing arrived for ${seconds} second${seconds === 1 ? '' : 's'}.`),
        );
      }
    },
    Math.max(20, Math.min(1000, Math.floor(idleMs / 4))),
  );
  poll.unref();
  socket.once('close', onClose);
  return {
    signal: controller.signal,
    dispose() {
      clearInterval(poll);
      socket.off('close', onClose);
    },
  };
}

/** Settles like `promise`, or rejects with the abort reason once `signal` aborts. */
export function unlessAborted<T>(promise: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(signal.reason as Error);
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(signal.reason as Error);
    signal.addEventListener('abort', onAbort, { once: true });
    promise.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (error: unknown) => {
        signal.removeEventListener('abort', onAbort);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}
