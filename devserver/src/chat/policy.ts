import { PROGRAM_KINDS, type ContentKind } from '../files/contentKinds.js';
import { MEDIA_TYPES } from '../files/mediaTypes.js';

/**
 * Which files a user may upload: the same rules the client applies before uploading,
 * enforced again here because a client can be bypassed. The type comes from the cleaned
 * name's extension and, where they tell, the file's first bytes; the type the uploader
 * claims is read only for a name without an extension, and never lets a file through that
 * its name or bytes would refuse.
 */
const DOCUMENT_EXTENSIONS = ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'csv', 'json', 'txt', 'md', 'markdown', 'png', 'jpg', 'jpeg', 'webp', 'gif'];
/** Installers, programs and launchers of every platform the client runs on: super admins only. */
export const INSTALLER_EXTENSIONS = [
  'dmg',
  'exe',
  'msi',
  'bat',
  'cmd',
  'ps1',
  'scr',
  'com',
  'lnk',
  'jar',
  'apk',
  'deb',
  'rpm',
  'appimage',
  'desktop',
  'flatpakref',
];

const typesOf = (extensions: string[]) => Object.fromEntries(extensions.map((extension) => [extension, MEDIA_TYPES[extension]!]));
export const DOCUMENT_TYPES: Readonly<Record<string, string>> = typesOf(DOCUMENT_EXTENSIONS);
export const INSTALLER_TYPES: Readonly<Record<string, string>> = typesOf(INSTALLER_EXTENSIONS);

const ALLOWED = new Set(Object.values(DOCUMENT_TYPES));
const INSTALLERS = new Set(Object.values(INSTALLER_TYPES));
const ALIASES: Record<string, string> = { 'text/x-markdown': 'text/markdown' };
const BARE_TEXT_NAMES = new Set(['readme', 'license', 'changelog', 'contributing']);
/** What a program the bytes reveal is stored as, when its name says nothing of it. */
const PROGRAM_TYPES: Partial<Record<ContentKind, string>> = {
  'windows-program': INSTALLER_TYPES.exe,
  'windows-shortcut': INSTALLER_TYPES.lnk,
  'java-archive': INSTALLER_TYPES.jar,
  'android-package': INSTALLER_TYPES.apk,
  'debian-package': INSTALLER_TYPES.deb,
  'rpm-package': INSTALLER_TYPES.rpm,
  'desktop-entry': INSTALLER_TYPES.desktop,
};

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

/** The extension after the last dot of a cleaned name, lower-cased; `leadingDot` also counts a name that is only a dot and an extension. */
function extensionOf(name: string, leadingDot: boolean): string | null {
  const dot = name.lastIndexOf('.');
  return dot > 0 || (leadingDot && dot === 0) ? name.slice(dot + 1).toLowerCase() : null;
}

/** The media type a file is stored with by its cleaned name (and, without an extension, its claimed type), or null when the policy refuses it. */
export function resolveMediaType(fileName: string, reportedType: string, installers: boolean): string | null {
  // ".exe" alone is an executable name on Windows.
  const program = extensionOf(fileName, true);
  if (program !== null && Object.hasOwn(INSTALLER_TYPES, program)) return installers ? INSTALLER_TYPES[program]! : null;
  const extension = extensionOf(fileName, false);
  if (extension !== null) return Object.hasOwn(DOCUMENT_TYPES, extension) ? DOCUMENT_TYPES[extension]! : null;
  const reported = reportedType.trim().toLowerCase().split(';')[0]!.trim();
  const type = ALIASES[reported] ?? reported;
  if (ALLOWED.has(type)) return type;
  return BARE_TEXT_NAMES.has(fileName.toLowerCase()) ? 'text/plain' : null;
}

/**
 * The type a received file is stored with once its bytes are known, or null to refuse it: a
 * program or launcher, whatever its name says, falls under the installer rule, and is stored
 * as what it is unless its name already names an installer.
 */
export function confirmMediaType(type: string, kind: ContentKind | null, installers: boolean): string | null {
  if (kind === null || !PROGRAM_KINDS.has(kind)) return type;
  if (!installers) return null;
  return INSTALLERS.has(type) ? type : (PROGRAM_TYPES[kind] ?? 'application/octet-stream');
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
