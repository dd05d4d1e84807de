import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { buildSettings } from '../scripts/build-settings.mjs';

const here = import.meta.dirname;
const repo = resolve(here, '..');

// The host's web engine is Qt WebEngine 6.4, i.e. Chromium 102: everything is
// lowered to that, in the build and in the dev server alike.
const ENGINE = 'chrome102';

// Code every document loads gets a chunk with a name that says what it is;
// the bubble and indicator documents must load nothing but these and their own.
function sharedChunk(id: string): string | undefined {
  if (/[\\/]node_modules[\\/](react|react-dom|scheduler)[\\/]/.test(id)) return 'react';
  if (/[\\/]client[\\/]workspace[\\/]themes[\\/](catalogue|storedTheme)\.ts$/.test(id)) return 'theme-catalogue';
  return undefined;
}

export default defineConfig({
  root: here,
  base: '/',
  publicDir: resolve(here, 'public'),
  plugins: [react()],
  define: { __ZELVO_SETTINGS__: JSON.stringify(buildSettings()) },
  esbuild: { target: ENGINE },
  optimizeDeps: { esbuildOptions: { target: ENGINE } },
  build: {
    outDir: resolve(repo, 'build/documents'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: ENGINE,
    cssTarget: ENGINE,
    // Chromium 102 has module preload; the polyfill would only add bytes.
    modulePreload: { polyfill: false },
    // The host compresses the output itself; skip Vite's gzip estimate.
    reportCompressedSize: false,
    rollupOptions: {
      input: {
        index: resolve(here, 'index.html'),
        bubble: resolve(here, 'bubble.html'),
        monitor: resolve(here, 'monitor.html'),
      },
      output: { manualChunks: sharedChunk },
    },
  },
});
