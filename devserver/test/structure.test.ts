import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { AppContext } from '../src/context.js';

// The module boundaries of the server's source, read from its import statements: generic
// layers know no feature, features keep out of each other's internals, and nothing imports
// in a circle.

const SRC = path.resolve(import.meta.dirname, '../src');

interface Import {
  from: string;
  to: string;
  typeOnly: boolean;
}

function sourceFiles(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return entry.name.endsWith('.ts') ? [full] : [];
  });
}

/** Every relative import and re-export of the source, as paths under src/ without extension. */
function imports(): Import[] {
  const pattern = /^\s*(?:(?:import|export)(\s+type)?\b[^;]*?\bfrom\s+|import\s+)'(\.{1,2}\/[^']+)'/gms;
  return sourceFiles(SRC).flatMap((file) => {
    const text = fs.readFileSync(file, 'utf8');
    const from = path.relative(SRC, file).replace(/\.ts$/, '');
    return [...text.matchAll(pattern)].map((match) => ({
      from,
      to: path.relative(SRC, path.resolve(path.dirname(file), match[2]!)).replace(/\.js$/, ''),
      typeOnly: match[1] !== undefined,
    }));
  });
}

const folder = (file: string) => (file.includes('/') ? file.split('/')[0]! : file);
const ALL = imports();

/** The composition root wires every module together; it may import anything. */
const ROOT = new Set(['server', 'main']);

describe('module boundaries of the chat server', () => {
  it('reads the imports of every source file', () => {
    expect(ALL.length).toBeGreaterThan(100);
    expect(ALL).toContainEqual({ from: 'server', to: 'chat/messages', typeOnly: false });
  });

  it.each(['http', 'files', 'db', 'users', 'clock'])('%s imports no feature module', (generic) => {
    const features = new Set(['chat', 'company', 'monitor', 'scrum', 'webapp', 'realtime', 'seed', 'auth']);
    // The access declarations (auth/access) are every route file's vocabulary, a route in files/ included.
    const crossing = ALL.filter((i) => folder(i.from) === generic && features.has(folder(i.to)) && i.to !== 'auth/access');
    expect(crossing).toEqual([]);
  });

  it.each([
    // context.ts names the event payloads and the push sender it carries, as types only.
    ['chat', 'and the context’s types', (i: Import) => i.from === 'context' && i.typeOnly],
    ['company', '', () => false],
  ] as const)('only %s itself and the composition root %s import it', (feature, _also, allowed) => {
    const crossing = ALL.filter((i) => folder(i.to) === feature && folder(i.from) !== feature && !ROOT.has(i.from) && !allowed(i));
    expect(crossing).toEqual([]);
  });

  it('has no import circle', () => {
    const next = new Map<string, string[]>();
    for (const i of ALL.filter((i) => !i.typeOnly)) next.set(i.from, [...(next.get(i.from) ?? []), i.to]);
    const circles: string[] = [];
    const state = new Map<string, 'open' | 'done'>();
    const visit = (file: string, trail: string[]) => {
      if (state.get(file) === 'done') return;
      if (state.get(file) === 'open') {
        circles.push([...trail.slice(trail.indexOf(file)), file].join(' → '));
        return;
      }
      state.set(file, 'open');
      for (const to of next.get(file) ?? []) visit(to, [...trail, file]);
      state.set(file, 'done');
    };
    for (const file of next.keys()) visit(file, []);
    expect(circles).toEqual([]);
  });

  it('serves /files/ from the files module, not from chat', () => {
    const routesIn = (file: string) => /\bapp\.get\(\s*'\/files\//.test(fs.readFileSync(path.join(SRC, `${file}.ts`), 'utf8'));
    expect(routesIn('files/routes')).toBe(true);
    expect(sourceFiles(path.join(SRC, 'chat')).filter((file) => routesIn(path.relative(SRC, file).replace(/\.ts$/, '')))).toEqual([]);
  });
});

describe('event payloads', () => {
  // Checked by the type checker (`npm run typecheck -w devserver`, part of the lint suite): were
  // `emit` to take any type with any payload, each directive below would be unused, and an error.
  it('holds every event type to its own payload', () => {
    const sent: unknown[] = [];
    const emit: AppContext['emit'] = (_users, type, data) => void sent.push([type, data]);
    emit([], 'message_deleted', { id: 'm-1', channelId: 'c-1' });
    // @ts-expect-error a deletion names its conversation
    emit([], 'message_deleted', { id: 'm-1' });
    // @ts-expect-error channel events carry channelId
    emit([], 'channel_updated', { id: 'c-1' });
    // @ts-expect-error no such event
    emit([], 'message_removed', { id: 'm-1', channelId: 'c-1' });
    expect(sent).toHaveLength(4);
  });
});
