/** Media types by file extension: every type this server stores, and the extension a stored file gets. */
export const MEDIA_TYPES: Readonly<Record<string, string>> = {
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
  // Installers, programs and launchers: only ever stored for those the installer rule allows.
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

const EXTENSION_OF: Readonly<Record<string, string>> = {
  ...Object.fromEntries(Object.entries(MEDIA_TYPES).map(([extension, type]) => [type, extension])),
  'image/jpeg': 'jpg',
  'text/markdown': 'md',
};

/** The extension a stored file of this type is named with. */
export function extensionFor(mimeType: string): string {
  return EXTENSION_OF[mimeType] ?? 'bin';
}

/** The media type a stored file is served with, from its generated name. */
export function typeOfStoredName(storageName: string): string {
  return MEDIA_TYPES[storageName.split('.').pop()!] ?? 'application/octet-stream';
}
