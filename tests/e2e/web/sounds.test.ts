// Every catalogue sound rendered by Chromium's Web Audio with the client's own
// synthesis, then measured: when it ends, which frequencies dominate it, how
// the pop's pitch falls, and how the volume scales it.
import path from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SOUNDS, type Sound } from '../../../client/chat/notifications/soundCatalogue';

const RATE = 48_000;

let browser: Browser;
let page: Page;

beforeAll(async () => {
  const bundle = await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      lib: { entry: path.join(import.meta.dirname, 'soundRendering.ts'), formats: ['iife'], name: 'soundRendering' },
    },
  });
  const output = (Array.isArray(bundle) ? bundle[0]! : bundle) as { output: { code?: string }[] };
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  page = await browser.newPage();
  await page.addScriptTag({ content: output.output[0]!.code! });
});
afterAll(async () => {
  await browser?.close();
});

async function render(id: string, volume = 1): Promise<Float32Array> {
  const text = await page.evaluate(([soundId, level, rate]) => window.renderSound(soundId, level, rate), [id, volume, RATE] as const);
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

/** Seconds until the last sample that is not silence. */
function soundingSeconds(samples: Float32Array): number {
  let last = samples.length - 1;
  while (last >= 0 && samples[last] === 0) last -= 1;
  return (last + 1) / RATE;
}

/** Magnitude spectrum of the samples (Hann window, zero-padded to a power of two), with its bin width. */
function spectrum(samples: Float32Array): { magnitudes: Float64Array; binHz: number } {
  let size = 1;
  while (size < samples.length) size *= 2;
  const re = new Float64Array(size);
  const im = new Float64Array(size);
  for (let i = 0; i < samples.length; i++) re[i] = samples[i]! * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (samples.length - 1)));
  for (let i = 1, j = 0; i < size; i++) {
    let bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j]!, re[i]!];
      [im[i], im[j]] = [im[j]!, im[i]!];
    }
  }
  for (let length = 2; length <= size; length *= 2) {
    const angle = (-2 * Math.PI) / length;
    for (let start = 0; start < size; start += length) {
      for (let k = 0; k < length / 2; k++) {
        const [wr, wi] = [Math.cos(angle * k), Math.sin(angle * k)];
        const [a, b] = [start + k, start + k + length / 2];
        const tr = re[b]! * wr - im[b]! * wi;
        const ti = re[b]! * wi + im[b]! * wr;
        re[b] = re[a]! - tr;
        im[b] = im[a]! - ti;
        re[a] = re[a]! + tr;
        im[a] = im[a]! + ti;
      }
    }
  }
  const magnitudes = new Float64Array(size / 2);
  for (let i = 0; i < magnitudes.length; i++) magnitudes[i] = Math.hypot(re[i]!, im[i]!);
  return { magnitudes, binHz: RATE / size };
}

/** The `count` strongest local maxima of the spectrum, at least 50 Hz apart, in Hz. */
function dominantFrequencies(samples: Float32Array, count: number): number[] {
  const { magnitudes, binHz } = spectrum(samples);
  const peaks: { hz: number; level: number }[] = [];
  for (let i = 1; i < magnitudes.length - 1; i++) {
    if (magnitudes[i]! > magnitudes[i - 1]! && magnitudes[i]! >= magnitudes[i + 1]!) peaks.push({ hz: i * binHz, level: magnitudes[i]! });
  }
  peaks.sort((a, b) => b.level - a.level);
  const chosen: number[] = [];
  for (const peak of peaks) {
    if (chosen.every((hz) => Math.abs(hz - peak.hz) > 50)) chosen.push(peak.hz);
    if (chosen.length === count) break;
  }
  return chosen.sort((a, b) => a - b);
}

/** The frequency around `at` seconds from the spacing of upward zero crossings nearby. */
function frequencyAround(samples: Float32Array, at: number, spanS = 0.012): number {
  const from = Math.floor((at - spanS / 2) * RATE);
  const to = Math.ceil((at + spanS / 2) * RATE);
  const crossings: number[] = [];
  for (let i = Math.max(1, from); i < to; i++) {
    if (samples[i - 1]! < 0 && samples[i]! >= 0) crossings.push(i - 1 + samples[i - 1]! / (samples[i - 1]! - samples[i]!));
  }
  return ((crossings.length - 1) * RATE) / (crossings.at(-1)! - crossings[0]!);
}

const withNotes = SOUNDS.filter((sound) => sound.notes.length > 0 && sound.notes.every((note) => note.glideTo === undefined));
const lastNoteEnd = (sound: Sound) => Math.max(...sound.notes.map((note) => note.offset + note.length));

describe('the sound catalogue rendered by Chromium', () => {
  it.each(withNotes.map((sound) => [sound.id, sound] as const))('%s sounds at its notes’ frequencies and stops after its last note', async (_id, sound) => {
    const samples = await render(sound.id);
    // Each oscillator stops 50 ms after its envelope has faded out.
    expect(soundingSeconds(samples)).toBeCloseTo(lastNoteEnd(sound) + 0.05, 2);
    const expected = [...new Set(sound.notes.map((note) => note.frequency))].sort((a, b) => a - b);
    const measured = dominantFrequencies(samples, expected.length);
    measured.forEach((hz, i) => expect(Math.abs(hz - expected[i]!) / expected[i]!).toBeLessThan(0.005));
    // Faded to silence by the end of its last note: below -60 dB of the peak.
    const peak = samples.reduce((max, value) => Math.max(max, Math.abs(value)), 0);
    const tail = samples.subarray(Math.floor((lastNoteEnd(sound) - 0.005) * RATE), Math.floor(lastNoteEnd(sound) * RATE));
    expect(tail.reduce((max, value) => Math.max(max, Math.abs(value)), 0)).toBeLessThan(peak / 1000);
  });

  it('pop glides exponentially from 620 Hz towards 180 Hz within its 0.12 s', async () => {
    const samples = await render('pop');
    expect(soundingSeconds(samples)).toBeCloseTo(0.12 + 0.05, 2);
    // f(t) = 620 × (180/620)^(t/0.12); a linear glide would be at 400 Hz half way.
    for (const at of [0.015, 0.06, 0.105]) {
      const expected = 620 * (180 / 620) ** (at / 0.12);
      expect(Math.abs(frequencyAround(samples, at) - expected) / expected).toBeLessThan(0.04);
    }
  });

  it('scales with the volume under a master gain of 0.35', async () => {
    const peakOf = (samples: Float32Array) => samples.reduce((max, value) => Math.max(max, Math.abs(value)), 0);
    const [full, half] = [peakOf(await render('marimba', 1)), peakOf(await render('marimba', 0.5))];
    expect(full).toBeGreaterThan(0.3);
    expect(full).toBeLessThanOrEqual(0.35);
    expect(half / full).toBeCloseTo(0.5, 2);
  });
});
