import { useCallback, useRef, useState } from 'react';
import { desktopBridge } from '../../core/desktop/desktopBridge';
import type { DialogService } from '../../core/dialogs';
import { environment } from '../../core/env/environment';
import { attachments } from '../../core/transport/catalogue';
import { formatSize } from '../composer/uploadPolicy';
import type { Attachment } from '../records';
import { isolateName } from '../ui/isolate';

// Downloading a file attachment: asked first, then saved to the Downloads
// folder by the desktop host, or handed to the browser elsewhere.

const OBJECT_URL_LIFETIME_MS = 30_000;

function handToBrowser(bytes: ArrayBuffer, attachment: Attachment): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: attachment.mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = attachment.fileName;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}

/** The chat page's downloads: progress by attachment id, one download per id at a time. */
export function useDownloads(dialogs: DialogService) {
  const [progress, setProgress] = useState<ReadonlyMap<string, number>>(new Map());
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
    async (attachment: Attachment) => {
      if (running.current.has(attachment.id)) return;
      running.current.add(attachment.id);
      try {
        const place = environment.isDesktop ? 'will be saved to your Downloads folder.' : 'will be saved to your device.';
        const confirmed = await dialogs.confirm({
          title: 'Download this file?',
          message: `"${isolateName(attachment.fileName)}" (${formatSize(attachment.sizeBytes)}) ${place}`,
          confirmLabel: 'Download',
        });
        if (!confirmed) return;
        setFraction(attachment.id, 0);
        try {
          const bytes = await attachments.download(attachment.id, (fraction) => setFraction(attachment.id, fraction));
          if (!environment.isDesktop) {
            handToBrowser(bytes, attachment);
            return;
          }
          const path = await desktopBridge.saveDownload(bytes, attachment.fileName);
          setFraction(attachment.id, null);
          const reveal = await dialogs.confirm({ title: 'Download complete', message: `Saved to ${isolateName(path)}`, confirmLabel: 'Show in folder', cancelLabel: 'Close' });
          if (reveal) await desktopBridge.revealInFolder(path);
        } catch (error) {
          setFraction(attachment.id, null);
          const message = error instanceof Error && error.message !== '' ? error.message : 'Please try again.';
          await dialogs.alert({ title: "Couldn't download the file", message });
        }
      } finally {
        running.current.delete(attachment.id);
        setFraction(attachment.id, null);
      }
    },
    [dialogs, setFraction],
  );

  return { progress, download };
}
