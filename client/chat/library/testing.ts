import type { LibraryItem } from './libraryRules';

export function makeLibraryItem(overrides: Partial<LibraryItem> = {}): LibraryItem {
  return {
    id: 'a-1',
    fileName: 'report.pdf',
    mimeType: 'application/pdf',
    sizeBytes: 1536,
    fileUrl: 'http://files.test/f/a1.pdf',
    createdAt: '2026-03-05T10:00:00.000Z',
    channelId: 'c-1',
    sharedBy: { id: 'u-2', fullName: 'Grace Hopper' },
    ...overrides,
  };
}
