import { endpoints } from '../env/endpoints';
import { endSession } from '../session/endSession';
import { tokenStore } from '../session/tokenStore';
import { ApiError, NETWORK_FAILURE_TEXT, parseJson, refusalMessage, UNAUTHORIZED_TEXT } from './ApiError';

/** Receives the fraction done, 0 to 1; called only while the total is known. */
export type Progress = (fraction: number) => void;

export interface TransferOptions {
  readonly body?: XMLHttpRequestBodyInit;
  readonly onUploadProgress?: Progress;
  readonly onDownloadProgress?: Progress;
}

const reportTo = (progress: Progress | undefined) => (event: ProgressEvent) => {
  if (progress !== undefined && event.lengthComputable && event.total > 0) progress(event.loaded / event.total);
};

/**
 * A file transfer with progress, answering the raw response bytes. The
 * request carries the token but no content type: a form body brings its own.
 */
export function apiTransfer(method: string, path: string, options: TransferOptions = {}): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open(method, endpoints.apiBaseUrl + path);
    request.withCredentials = true;
    request.responseType = 'arraybuffer';
    const token = tokenStore.get();
    if (token !== null) request.setRequestHeader('Authorization', `Bearer ${token}`);
    request.upload.addEventListener('progress', reportTo(options.onUploadProgress));
    request.addEventListener('progress', reportTo(options.onDownloadProgress));
    request.addEventListener('error', () => reject(new ApiError('network', NETWORK_FAILURE_TEXT)));
    request.addEventListener('abort', () => reject(new ApiError('network', NETWORK_FAILURE_TEXT)));
    request.addEventListener('load', () => {
      // With responseType 'arraybuffer' the body is an ArrayBuffer, or null when there was none.
      const bytes = (request.response as ArrayBuffer | null) ?? new ArrayBuffer(0);
      if (request.status >= 200 && request.status <= 299) return resolve(bytes);
      if (request.status === 401) {
        endSession(endpoints.loginUrl);
        return reject(new ApiError('unauthorized', UNAUTHORIZED_TEXT, 401));
      }
      reject(new ApiError('server', refusalMessage(new TextDecoder().decode(bytes), request.status), request.status));
    });
    request.send(options.body ?? null);
  });
}

/** Uploads `file` as the form field `file`; answers the parsed JSON reply whole. */
export async function uploadFile<T = unknown>(path: string, file: Blob & { name?: string }, onProgress?: Progress): Promise<T> {
  const form = new FormData();
  if (file instanceof File) form.append('file', file);
  else form.append('file', file, file.name ?? 'file');
  const bytes = await apiTransfer('POST', path, { body: form, onUploadProgress: onProgress });
  return parseJson(new TextDecoder().decode(bytes)) as T;
}

export function downloadFile(path: string, onProgress?: Progress): Promise<ArrayBuffer> {
  return apiTransfer('GET', path, { onDownloadProgress: onProgress });
}
