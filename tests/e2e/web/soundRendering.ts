// Runs in the browser page: renders a catalogue sound offline with the
// client's own synthesis and hands back its samples.
import { soundById } from '../../../client/chat/notifications/soundCatalogue';
import { scheduleSound, soundLength } from '../../../client/chat/notifications/soundSynth';

declare global {
  interface Window {
    renderSound(id: string, volume: number, sampleRate: number): Promise<string>;
  }
}

window.renderSound = async (id, volume, sampleRate) => {
  const sound = soundById(id);
  if (sound === undefined) throw new Error(`no sound ${id}`);
  // Half a second more than the sound, so its real end shows in the samples.
  const context = new OfflineAudioContext(1, Math.ceil((soundLength(sound) + 0.5) * sampleRate), sampleRate);
  scheduleSound(context, context.destination, sound, 0, volume);
  const samples = (await context.startRendering()).getChannelData(0);
  // Base64 of the float samples: a small fraction of their JSON size.
  const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
};
