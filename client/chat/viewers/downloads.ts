import { useCallback, useRef, useState } from 'react';
import { desktopBridge } from '../../core/desktop/desktopBridge';
import type { DialogService } from '../../core/dialogs';
import { environment } from '../../core/env/environment';
import { attachments } from '../../core/transport/catalogue';
import { formatSize } from '../composer/uploadPolicy';
import { isolateName } from '../ui/isolate';
import { isImage, saveName, type FileRecord } from './attachmentKinds';

// Downloading an attachment: asked first, then saved to the Downloads folder by
// the desktop host (which answers the path, offered to show in its folder), or
// handed to the browser's own download elsewhere.

const OBJECT_URL_LIFETIME_MS = 30_000;

/** The download flow's words for one file; names are isolated from the text around them. */
export function downloadTexts(file: Pick<FileRecord, 'fileName' | 'mimeType' | 'sizeBytes'>, desktop: boolean) {
  const noun = isImage(file.mimeType) ? 'image' : 'file';
  const place = desktop ? 'will be saved to your Downloads folder.' : 'will be saved to your device.';
  return {
    askTitle: `Download this ${noun}?`,
    askMessage: `"${isolateName(saveName(file))}" (${formatSize(file.sizeBytes)}) ${place}`,
    failedTitle: `Couldn't download the ${noun}`,
    savedMessage: (path: string) => `Saved to ${isolateName(path)}`,
  };
}

export const failureMessage = (error: unknown) => (error instanceof Error && error.message !== '' ? error.message : 'Please try again.');

function handToBrowser(bytes: ArrayBuffer, name: string, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}

export type DownloadProgress = ReadonlyMap<string, number>;

/** One view's downloads: progress by attachment id, at most one download per id at a time. */
export function useDownloads(dialogs: DialogService) {
  const [progress, setProgress] = useState<DownloadProgress>(new Map());
  const running = useRef(new Set<string>());

  const setFraction = useCallback((id: string, fraction: number | null) => {
    setProgress((current) => {
      const next = new Map(current);
      if (fraction === null) next.delete(id);
      else next.set(id, fraction);
      return next;
    });
  }, []);

  const download = useCallback(
    async (file: FileRecord) => {
      if (running.current.has(file.id)) return;
      running.current.add(file.id);
      const texts = downloadTexts(file, environment.isDesktop);
      try {
        const confirmed = await dialogs.confirm({ title: texts.askTitle, message: texts.askMessage, confirmLabel: 'Download' });
        if (!confirmed) return;
        setFraction(file.id, 0);
        let path: string;
        try {
          const bytes = await attachments.download(file.id, (fraction) => setFraction(file.id, fraction));
          if (!environment.isDesktop) {
            handToBrowser(bytes, saveName(file), file.mimeType);
            return;
          }
          path = await desktopBridge.saveDownload(bytes, saveName(file));
        } catch (error) {
          setFraction(file.id, null);
          await dialogs.alert({ title: texts.failedTitle, message: failureMessage(error) });
          return;
        }
        setFraction(file.id, null);
        const reveal = await dialogs.confirm({ title: 'Download complete', message: texts.savedMessage(path), confirmLabel: 'Show in folder', cancelLabel: 'Close' });
        if (reveal) {
          try {
            await desktopBridge.revealInFolder(path);
          } catch (error) {
            await dialogs.alert({ title: texts.failedTitle, message: failureMessage(error) });
          }
        }
      } finally {
        running.current.delete(file.id);
        setFraction(file.id, null);
      }
    },
    [dialogs, setFraction],
  );

  return { progress, download };
}
