import { defineConfig } from 'vitest/config';

// The real desktop host under Xvfb: one file at a time, each with its own
// virtual display, so windows and input never cross between tests.
export default defineConfig({
  test: {
    name: 'host-e2e',
    root: __dirname,
    include: ['host/**/*.test.ts'],
    setupFiles: ['host/failureShots.ts'],
    // After-hooks in the order written: the failure screenshot (the setup file's) comes before a
    // file's own after-hook stops its host.
    sequence: { hooks: 'list' },
    fileParallelism: false,
    testTimeout: 60_000,
    // Set-up starts a display (tried anew when a loaded machine stalls it) and the host.
    hookTimeout: 180_000,
    pool: 'forks',
  },
});
