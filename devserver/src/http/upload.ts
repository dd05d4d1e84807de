import type { FastifyRequest } from 'fastify';
import { displayFileName } from '../files/fileNames.js';
import { extensionFor } from '../files/mediaTypes.js';
import type { FileStore } from '../files/store.js';
import { badRequest, HttpError, tooLarge } from './errors.js';
import { unlessAborted, watchUpload } from './uploadWatch.js';

export interface ReceivedFile {
  storageName: string;
  fileName: string;
  mimeType: string;
  sizeBytes: number;
}

/** What a route accepts: its size cap, its type policy and the texts of its refusals. */
export interface UploadRules {
  maxBytes: number;
  /** The stored media type, or null to refuse the file. */
  resolve(fileName: string, reportedType: string): string | null;
  /** With the whole file received (at `file`): the type it is stored with, or null to refuse it after all. */
  confirm?(mimeType: string, file: string): string | null;
  refusedText(fileName: string): string;
  tooLargeText(fileName: string): string;
}

const SEND_AS_FORM = 'Send the file as a multipart form with the field “file”.';
const INCOMPLETE = 'The upload ended before the whole file arrived.';
const BOUNDARY = /;\s*boundary=(?:"[^"]+"|[^\s;]+)/i;

/**
 * Receives the single multipart field `file`: checks its type by name before reading, streams
 * it to a temporary file under the size cap, checks it again by its bytes where the rules ask,
 * and stores it under a generated name. The upload
 * is bounded by time without progress; when it stops or its client goes away, the partial
 * file is closed and removed.
 */
export async function receiveUpload(request: FastifyRequest, store: FileStore, rules: UploadRules): Promise<ReceivedFile> {
  if (!request.isMultipart()) throw badRequest(SEND_AS_FORM);
  if (!BOUNDARY.test(request.headers['content-type'] ?? '')) {
    throw badRequest('The multipart form names no boundary. Let the browser or HTTP library build the form.');
  }
  const watch = watchUpload(request.raw, store.idleMs);
  try {
    const part = await unlessAborted(
      request.file({ limits: { fileSize: rules.maxBytes, files: 1, fields: 4, parts: 5, fieldSize: 1024 } }),
      watch.signal,
    );
    if (!part) throw badRequest(SEND_AS_FORM);
    const fileName = displayFileName(part.filename ?? '');
    if (part.fieldname !== 'file') {
      part.file.resume();
      throw badRequest('The file must be sent in the form field “file”.');
    }
    const byName = rules.resolve(fileName, part.mimetype ?? '');
    if (!byName) {
      part.file.resume();
      throw new HttpError(415, rules.refusedText(fileName));
    }
    // The form parser gives up on a part whose form ends early before anyone reads it.
    if (part.file.destroyed) throw badRequest(INCOMPLETE);
    let received: { tempPath: string; size: number };
    try {
      received = await store.receive(part.file, watch.signal);
    } catch (error) {
      if (watch.signal.aborted) throw watch.signal.reason as Error;
      if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') throw tooLarge(rules.tooLargeText(fileName));
      if ((error as { code?: string }).code === 'ERR_STREAM_PREMATURE_CLOSE') throw badRequest(INCOMPLETE);
      throw error;
    }
    if (part.file.truncated) {
      store.discard(received.tempPath);
      throw tooLarge(rules.tooLargeText(fileName));
    }
    const mimeType = rules.confirm ? rules.confirm(byName, received.tempPath) : byName;
    if (!mimeType) {
      store.discard(received.tempPath);
      throw new HttpError(415, rules.refusedText(fileName));
    }
    const storageName = store.commit(received.tempPath, extensionFor(mimeType));
    return { storageName, fileName, mimeType, sizeBytes: received.size };
  } finally {
    watch.dispose();
  }
}
