import fs from 'node:fs';

/**
 * What a stored file's first bytes say it is, where they tell: programs and launchers that a
 * name or a claimed type could disguise. Anything else (documents, pictures, text) is `null`
 * here; a plain ZIP is named, since an Office document is one.
 */
export type ContentKind =
  | 'windows-program'
  | 'windows-shortcut'
  | 'linux-program'
  | 'mac-program'
  | 'java-archive'
  | 'android-package'
  | 'debian-package'
  | 'rpm-package'
  | 'desktop-entry'
  | 'zip';

/** Kinds that run, install or launch something when opened. */
export const PROGRAM_KINDS: ReadonlySet<ContentKind> = new Set([
  'windows-program',
  'windows-shortcut',
  'linux-program',
  'mac-program',
  'java-archive',
  'android-package',
  'debian-package',
  'rpm-package',
  'desktop-entry',
]);

const HEAD_BYTES = 4096;
/** The end-of-central-directory record sits in the last 22 bytes plus a comment of up to 64 KB. */
const ZIP_TAIL_BYTES = 22 + 65_535;
/** A central directory beyond this is not read; such an archive counts as a plain ZIP. */
const MAX_DIRECTORY_BYTES = 8 * 1024 * 1024;

const startsWith = (head: Buffer, bytes: number[]) => bytes.every((byte, index) => head[index] === byte);
const MACH_O = [
  [0xfe, 0xed, 0xfa, 0xce],
  [0xfe, 0xed, 0xfa, 0xcf],
  [0xce, 0xfa, 0xed, 0xfe],
  [0xcf, 0xfa, 0xed, 0xfe],
];
const SHORTCUT = [0x4c, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46];

/**
 * A desktop entry's first group header, after an optional byte-order mark, blank lines and
 * comments (a launcher may start with `#!/usr/bin/env xdg-open`).
 */
function isDesktopEntry(head: Buffer): boolean {
  const text = head.toString('latin1').replace(/^\xef\xbb\xbf/, '');
  for (const line of text.split(/\r?\n/)) {
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) continue;
    return trimmed === '[Desktop Entry]';
  }
  return false;
}

/** The kind of a file from its first bytes alone; ZIPs need the whole file (`contentKindOfFile`). */
export function contentKindOfHead(head: Buffer): ContentKind | null {
  // "MZ" starts every DOS and Windows program; its header has zero bytes, which no text has.
  if (startsWith(head, [0x4d, 0x5a]) && head.subarray(2, 64).includes(0)) return 'windows-program';
  if (startsWith(head, SHORTCUT)) return 'windows-shortcut';
  if (startsWith(head, [0x7f, 0x45, 0x4c, 0x46])) return 'linux-program';
  if (MACH_O.some((magic) => startsWith(head, magic))) return 'mac-program';
  if (head.subarray(0, 8).toString('latin1') === '!<arch>\n' && head.includes('debian-binary')) return 'debian-package';
  if (startsWith(head, [0xed, 0xab, 0xee, 0xdb])) return 'rpm-package';
  if (startsWith(head, [0x50, 0x4b, 0x03, 0x04]) || startsWith(head, [0x50, 0x4b, 0x05, 0x06])) return 'zip';
  return isDesktopEntry(head) ? 'desktop-entry' : null;
}

/** The names in a ZIP's central directory, or null when the archive's directory cannot be read. */
function zipEntryNames(fd: number, size: number): string[] | null {
  const tailLength = Math.min(size, ZIP_TAIL_BYTES);
  const tail = Buffer.alloc(tailLength);
  fs.readSync(fd, tail, 0, tailLength, size - tailLength);
  const end = tail.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (end < 0 || end + 22 > tail.length) return null;
  const count = tail.readUInt16LE(end + 10);
  const length = tail.readUInt32LE(end + 12);
  const offset = tail.readUInt32LE(end + 16);
  if (length > MAX_DIRECTORY_BYTES || offset + length > size) return null;
  const directory = Buffer.alloc(length);
  fs.readSync(fd, directory, 0, length, offset);
  const names: string[] = [];
  let at = 0;
  for (let entry = 0; entry < count && at + 46 <= directory.length; entry++) {
    if (directory.readUInt32LE(at) !== 0x02014b50) return null;
    const nameLength = directory.readUInt16LE(at + 28);
    names.push(directory.subarray(at + 46, at + 46 + nameLength).toString('utf8'));
    at += 46 + nameLength + directory.readUInt16LE(at + 30) + directory.readUInt16LE(at + 32);
  }
  return names;
}

/** A ZIP that Java or Android would run: a manifest or compiled classes, or an Android package's manifest and code. */
function archiveKind(names: string[]): ContentKind {
  const lower = names.map((name) => name.toLowerCase());
  if (lower.includes('androidmanifest.xml') || lower.includes('classes.dex')) return 'android-package';
  if (lower.includes('meta-inf/manifest.mf') || lower.some((name) => name.endsWith('.class'))) return 'java-archive';
  return 'zip';
}

/** The kind of a stored file, reading its first bytes and, for a ZIP, its directory of entries. */
export function contentKindOfFile(file: string): ContentKind | null {
  const fd = fs.openSync(file, 'r');
  try {
    const size = fs.fstatSync(fd).size;
    const head = Buffer.alloc(Math.min(size, HEAD_BYTES));
    fs.readSync(fd, head, 0, head.length, 0);
    const kind = contentKindOfHead(head);
    if (kind !== 'zip') return kind;
    const names = zipEntryNames(fd, size);
    return names === null ? 'zip' : archiveKind(names);
  } finally {
    fs.closeSync(fd);
  }
}
