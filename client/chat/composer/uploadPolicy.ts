import { isolateName } from '../ui/isolate';

// Which files a user may attach, by role, and the media type each is sent with.
// The server applies the same rules again; these let the client refuse a file
// with a clear reason before sending a byte of it.

export const DOCUMENT_TYPES: Readonly<Record<string, string>> = {
  pdf: 'application/pdf',
  doc: 'application/msword',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xls: 'application/vnd.ms-excel',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  ppt: 'application/vnd.ms-powerpoint',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  csv: 'text/csv',
  json: 'application/json',
  txt: 'text/plain',
  md: 'text/markdown',
  markdown: 'text/markdown',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
  gif: 'image/gif',
};

// Installers, programs and launchers of every platform: the server's list.
export const INSTALLER_TYPES: Readonly<Record<string, string>> = {
  dmg: 'application/x-apple-diskimage',
  exe: 'application/vnd.microsoft.portable-executable',
  msi: 'application/x-msi',
  bat: 'application/x-bat',
  cmd: 'application/x-cmd',
  ps1: 'application/x-powershell',
  scr: 'application/x-ms-screensaver',
  com: 'application/x-msdos-program',
  lnk: 'application/x-ms-shortcut',
  jar: 'application/java-archive',
  apk: 'application/vnd.android.package-archive',
  deb: 'application/vnd.debian.binary-package',
  rpm: 'application/x-rpm',
  appimage: 'application/vnd.appimage',
  desktop: 'application/x-desktop',
  flatpakref: 'application/vnd.flatpak.ref',
};

const ALLOWED = new Set(Object.values(DOCUMENT_TYPES));
const INSTALLERS = new Set(Object.values(INSTALLER_TYPES));
const ALIASES: Readonly<Record<string, string>> = { 'text/x-markdown': 'text/markdown' };
const GENERIC = new Set(['', 'application/octet-stream', 'binary/octet-stream', 'application/zip', 'application/x-zip-compressed']);
const BARE_TEXT_NAMES = new Set(['readme', 'license', 'changelog', 'contributing']);

export interface UploadPolicy {
  readonly installers: boolean;
  readonly maxBytes: number;
  readonly label: string;
}

const DOCUMENTS_LABEL = 'PDF, Word, PowerPoint, Excel, CSV, JSON, TXT, Markdown, README or images';

export function uploadPolicyFor(role: string): UploadPolicy {
  return role === 'SUPER_ADMIN'
    ? { installers: true, maxBytes: 157_286_400, label: `${DOCUMENTS_LABEL}, or installers (DMG, EXE, APK, DEB, RPM)` }
    : { installers: false, maxBytes: 26_214_400, label: DOCUMENTS_LABEL };
}

const own = (table: Readonly<Record<string, string>>, key: string) => (Object.hasOwn(table, key) ? table[key]! : undefined);

/** The extension after the last dot of the trimmed, lower-cased name, unless that dot starts the name. */
export function extensionOf(fileName: string): string | null {
  const name = fileName.trim().toLowerCase();
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1) : null;
}

/** The media type the file is uploaded with, or null when it may not be uploaded. */
export function resolveMediaType(fileName: string, reportedType: string, installers: boolean): string | null {
  const extension = extensionOf(fileName);
  const installer = extension === null ? undefined : own(INSTALLER_TYPES, extension);
  if (installer !== undefined) return installers ? installer : null;
  const reported = reportedType.trim().toLowerCase();
  const type = own(ALIASES, reported) ?? reported;
  if (ALLOWED.has(type)) return type;
  if (!GENERIC.has(type)) return null;
  if (extension !== null) return own(DOCUMENT_TYPES, extension) ?? null;
  return BARE_TEXT_NAMES.has(fileName.trim().toLowerCase()) ? 'text/plain' : null;
}

/** "{n} B", else kilobytes or megabytes with one decimal. */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export interface CheckedFile {
  readonly file: File;
  readonly mimeType: string;
}

/** The file with its resolved type, or the text that says why it cannot be attached. */
export function checkFile(file: File, policy: UploadPolicy): CheckedFile | { readonly error: string } {
  if (file.size > policy.maxBytes) {
    return { error: `"${isolateName(file.name)}" is ${formatSize(file.size)} — attachments are limited to ${formatSize(policy.maxBytes)}.` };
  }
  const mimeType = resolveMediaType(file.name, file.type, policy.installers);
  if (mimeType === null) return { error: `"${isolateName(file.name)}" isn't a supported file type. Allowed: ${policy.label}.` };
  return { file, mimeType };
}

export type FileKind = 'image' | 'installer' | 'spreadsheet' | 'presentation' | 'document' | 'file';

export function fileKind(mimeType: string): FileKind {
  if (mimeType.startsWith('image/')) return 'image';
  if (INSTALLERS.has(mimeType)) return 'installer';
  if (/csv|sheet|excel/.test(mimeType)) return 'spreadsheet';
  if (/presentation|powerpoint/.test(mimeType)) return 'presentation';
  if (/pdf|word/.test(mimeType) || mimeType.startsWith('text/')) return 'document';
  return 'file';
}
