import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Script } from 'node:vm';

// The window documents as the host serves them: every script must come from a
// file (the content policy allows no inline script) and each document needs
// the mount element its entry module renders into.

const documentsDir = join(import.meta.dirname, '..');

function parse(file: string): Document {
  return new DOMParser().parseFromString(readFileSync(join(documentsDir, file), 'utf8'), 'text/html');
}

describe.each([
  ['index.html', 'Zelvo Team Chat', ['root', 'boot-splash'], '/src/panel.tsx'],
  ['bubble.html', 'Zelvo Chat Bubble', ['bubble-root'], '/src/bubble.tsx'],
  ['monitor.html', 'Monitored', ['monitor-root'], '/src/monitor.tsx'],
])('%s', (file, title, elementIds, entry) => {
  const page = parse(file);

  it(`is titled "${title}" and has the elements ${elementIds.map((id) => `#${id}`).join(', ')}`, () => {
    expect(page.title).toBe(title);
    expect(elementIds.filter((id) => page.getElementById(id) === null)).toEqual([]);
  });

  it(`loads only its entry module ${entry}, from a file`, () => {
    const scripts = [...page.querySelectorAll('script')].map((script) => ({
      src: script.getAttribute('src'),
      type: script.getAttribute('type'),
      inline: script.textContent?.trim() ?? '',
    }));
    expect(scripts).toEqual([{ src: entry, type: 'module', inline: '' }]);
  });

  it('has no inline event handlers', () => {
    const handlers = [...page.querySelectorAll('*')].flatMap((element) =>
      element.getAttributeNames().filter((name) => name.startsWith('on')),
    );
    expect(handlers).toEqual([]);
  });
});

describe('the service worker', () => {
  it('is a script the browser can compile', () => {
    const source = readFileSync(join(documentsDir, 'public/sw.js'), 'utf8');
    expect(() => new Script(source, { filename: 'sw.js' })).not.toThrow();
  });
});
