import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    name: 'devserver',
    root: import.meta.dirname,
    include: ['test/**/*.test.ts'],
    environment: 'node',
    // Every file starts its own server on a free port; two workers are plenty on a small machine.
    pool: 'forks',
    maxWorkers: 2,
    testTimeout: 15000,
  },
});
