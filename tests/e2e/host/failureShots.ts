// A host test that fails leaves a screenshot of each of its file's displays
// in tests/artifacts/failures: what a person would have seen at that moment
// is often the quickest way to what went wrong, on a machine or in CI.
import fs from 'node:fs';
import path from 'node:path';
import { afterEach } from 'vitest';
import { liveDisplays, screenshot } from '../lib/display.ts';

const folder = path.resolve(import.meta.dirname, '../../artifacts/failures');

afterEach((context) => {
  if (context.task.result?.state !== 'fail') return;
  fs.mkdirSync(folder, { recursive: true });
  const name = `${path.basename(context.task.file.name, '.test.ts')}-${context.task.name}`.replace(/[^\w.-]+/g, '-').slice(0, 120);
  liveDisplays().forEach((display, index) => {
    const file = path.join(folder, `${name}-${index + 1}.png`);
    try {
      screenshot(display.env, file);
      console.warn(`screenshot of the failure: ${file}`);
    } catch (error) {
      console.warn(`no screenshot of the failure: ${String(error)}`);
    }
  });
});
