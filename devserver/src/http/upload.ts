import type { FastifyRequest } from 'fastify';
import type { FileStore } from '../files/store.js';
import { extensionFor } from '../files/mediaTypes.js';
import { badRequest, HttpError, tooLarge } from './errors.js';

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
  refusedText(fileName: string): string;
  tooLargeText(fileName: string): string;
}

/** A file name fit for showing: no folders, no control characters, not too long. */
export function displayFileName(raw: string): string {
  const base = raw.split(/[\\/]/).pop() ?? '';
  // eslint-disable-next-line no-control-regex -- control characters are exactly what is removed here
  const cleaned = base.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, 255);
  return cleaned || 'file';
}

/**
 * Receives the single multipart field `file`: checks its type before reading, streams it
 * to a temporary file under the size cap, and stores it under a generated name.
 */
export async function receiveUpload(request: FastifyRequest, store: FileStore, rules: UploadRules): Promise<ReceivedFile> {
  if (!request.isMultipart()) throw badRequest('Send the file as a multipart form with the field “file”.');
  const part = await request.file({ limits: { fileSize: rules.maxBytes, files: 1, fields: 4, parts: 5, fieldSize: 1024 } });
  if (!part) throw badRequest('Send the file as a multipart form with the field “file”.');
  const fileName = displayFileName(part.filename ?? '');
  if (part.fieldname !== 'file') {
    part.file.resume();
    throw badRequest('The file must be sent in the form field “file”.');
  }
  const mimeType = rules.resolve(fileName, part.mimetype ?? '');
  if (!mimeType) {
    part.file.resume();
    throw new HttpError(415, rules.refusedText(fileName));
  }
  const tooLargeText = () => rules.tooLargeText(fileName);
  let received: { tempPath: string; size: number };
  try {
    received = await store.receive(part.file);
  } catch (error) {
    if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') throw tooLarge(tooLargeText());
    throw error;
  }
  if (part.file.truncated) {
    store.discard(received.tempPath);
    throw tooLarge(tooLargeText());
  }
  const storageName = store.commit(received.tempPath, extensionFor(mimeType));
  return { storageName, fileName, mimeType, sizeBytes: received.size };
}
