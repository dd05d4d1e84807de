// Compiles the reference web-view program on first use (straight with g++ and
// pkg-config, so it needs nothing from the product's build).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { resolve } from 'node:path';

const SOURCE = resolve(import.meta.dirname, 'minimal_webview.cpp');
export const REFERENCE_BINARY = resolve(import.meta.dirname, '../../build/bench/reference-webview');

export function buildReference(): string {
  if (existsSync(REFERENCE_BINARY) && statSync(REFERENCE_BINARY).mtimeMs > statSync(SOURCE).mtimeMs) {
    return REFERENCE_BINARY;
  }
  mkdirSync(resolve(REFERENCE_BINARY, '..'), { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'Qt6WebEngineWidgets', 'Qt6Widgets'], {
    encoding: 'utf8',
  })
    .trim()
    .split(/\s+/);
  execFileSync('g++', ['-std=c++20', '-O2', '-fPIC', SOURCE, '-o', REFERENCE_BINARY, ...flags], { stdio: 'inherit' });
  return REFERENCE_BINARY;
}
