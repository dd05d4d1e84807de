import { defineConfig } from 'vitest/config';

// The installed Debian package: `scripts/test package` unpacks it and names
// the unpacked root (ZELVO_PACKAGE_ROOT) and its binary (ZELVO_HOST_BINARY).
export default defineConfig({
  test: {
    name: 'package',
    root: __dirname,
    include: ['package/**/*.test.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 180_000, // the display start may be tried anew on a loaded machine
    pool: 'forks',
  },
});
