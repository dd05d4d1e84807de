import { MEDIA_TYPES } from '../files/mediaTypes.js';

/**
 * Which files a user may upload: the same rules the client applies before uploading,
 * enforced again here because a client can be bypassed.
 */
const DOCUMENT_EXTENSIONS = ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'csv', 'json', 'txt', 'md', 'markdown', 'png', 'jpg', 'jpeg', 'webp', 'gif'];
const INSTALLER_EXTENSIONS = ['dmg', 'exe', 'apk', 'deb', 'rpm'];

const typesOf = (extensions: string[]) => Object.fromEntries(extensions.map((extension) => [extension, MEDIA_TYPES[extension]!]));
export const DOCUMENT_TYPES: Readonly<Record<string, string>> = typesOf(DOCUMENT_EXTENSIONS);
export const INSTALLER_TYPES: Readonly<Record<string, string>> = typesOf(INSTALLER_EXTENSIONS);

const ALLOWED = new Set(Object.values(DOCUMENT_TYPES));
const ALIASES: Record<string, string> = { 'text/x-markdown': 'text/markdown' };
const GENERIC = new Set(['', 'application/octet-stream', 'binary/octet-stream', 'application/zip', 'application/x-zip-compressed']);
const BARE_TEXT_NAMES = new Set(['readme', 'license', 'changelog', 'contributing']);

export interface UploadPolicy {
  installers: boolean;
  maxBytes: number;
  label: string;
}

const DOCUMENTS_LABEL = 'PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images';

export function policyForRole(role: string): UploadPolicy {
  return role === 'SUPER_ADMIN'
    ? {
        installers: true,
        maxBytes: 150 * 1024 * 1024,
        label: `${DOCUMENTS_LABEL}, or installers (DMG, EXE, APK, DEB, RPM)`,
      }
    : { installers: false, maxBytes: 25 * 1024 * 1024, label: DOCUMENTS_LABEL };
}

/** The media type a file is stored with, or null when the policy refuses it. */
export function resolveMediaType(fileName: string, reportedType: string, installers: boolean): string | null {
  const name = fileName.trim().toLowerCase();
  const dot = name.lastIndexOf('.');
  const extension = dot > 0 ? name.slice(dot + 1) : null;
  if (extension !== null && Object.hasOwn(INSTALLER_TYPES, extension)) {
    return installers ? INSTALLER_TYPES[extension]! : null;
  }
  const reported = reportedType.trim().toLowerCase().split(';')[0]!.trim();
  const type = ALIASES[reported] ?? reported;
  if (ALLOWED.has(type)) return type;
  if (!GENERIC.has(type)) return null;
  if (extension !== null) return Object.hasOwn(DOCUMENT_TYPES, extension) ? DOCUMENT_TYPES[extension]! : null;
  return BARE_TEXT_NAMES.has(name) ? 'text/plain' : null;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
