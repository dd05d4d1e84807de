import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, relative, resolve } from 'node:path';

// The bubble and indicator windows load a handful of kilobytes of their own:
// their entry modules may reach React, the shared mount helper, the desktop
// bridge with its event hook, the bubble button and the small theme-catalogue
// modules, never the panel's client. This follows the relative
// imports and re-exports of an entry and lists every project file it pulls in.

const repo = resolve(import.meta.dirname, '../..');

function resolveImport(from: string, specifier: string): string {
  const base = resolve(dirname(from), specifier);
  const candidate = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'].map((suffix) => base + suffix).find((path) => existsSync(path) && statSync(path).isFile());
  if (candidate === undefined) throw new Error(`cannot resolve ${specifier} from ${from}`);
  return candidate;
}

function projectFilesReachedFrom(entry: string): string[] {
  const seen = new Set<string>();
  const visit = (file: string) => {
    if (seen.has(file)) return;
    seen.add(file);
    if (!/\.tsx?$/.test(file)) return;
    const source = readFileSync(file, 'utf8');
    for (const [, specifier = ''] of source.matchAll(/^\s*(?:import|export)\s+(?:[^'"]*?\s+from\s+)?['"](\.[^'"]+)['"]/gm)) {
      visit(resolveImport(file, specifier));
    }
  };
  visit(resolve(import.meta.dirname, entry));
  return [...seen].map((file) => relative(repo, file)).sort();
}

// Besides their own files under documents/src, the small windows may load these.
const SHARED_WITH_SMALL_WINDOWS = [
  'client/core/desktop/BubbleButton.module.css',
  'client/core/desktop/BubbleButton.tsx',
  'client/core/desktop/desktopBridge.ts',
  'client/core/desktop/reducedMotion.ts',
  'client/core/desktop/spring.ts',
  'client/core/desktop/useDesktopEvent.ts',
  'client/core/env/environment.ts',
  'client/workspace/themes/catalogue.ts',
  'client/workspace/themes/storedTheme.ts',
  'client/workspace/themes/useStoredAccent.ts',
];

describe('entry modules', () => {
  it.each(['bubble.tsx', 'monitor.tsx'])('%s reaches nothing of the panel or its client', (entry) => {
    const foreign = projectFilesReachedFrom(entry).filter(
      (file) => (!file.startsWith('documents/src/') || file.startsWith('documents/src/panel')) && !SHARED_WITH_SMALL_WINDOWS.includes(file),
    );
    expect(foreign).toEqual([]);
  });

  it('are walked through to the client code they import', () => {
    expect(projectFilesReachedFrom('panel.tsx')).toContain('client/workspace/themes/ThemeProvider.tsx');
    expect(projectFilesReachedFrom('bubble.tsx')).toContain('client/workspace/themes/useStoredAccent.ts');
  });
});
