import { getDocument, GlobalWorkerOptions, RenderingCancelledException, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import workerSrc from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url';
import type { Size } from './documentRules';

// The PDF renderer behind the document viewer: the legacy build, which the
// desktop host's engine runs, and its worker served as one of the app's own
// files, so the content security policy needs nothing beyond 'self'. Only
// the document viewer's chunk imports this module.

GlobalWorkerOptions.workerSrc = workerSrc;

export interface OpenedDocument {
  readonly pageCount: number;
  pageSize(page: number): Promise<Size>;
  /** Draws `page` into `canvas` (already sized) at `scale`; rejects with `isCancelled` errors when cancelled. */
  draw(page: number, canvas: HTMLCanvasElement, scale: number): { done: Promise<void>; cancel(): void };
  destroy(): void;
}

export const isCancelled = (error: unknown) => error instanceof RenderingCancelledException;

/** Opens PDF bytes; `cancel` abandons the opening (and the document, once opened). */
export function openDocument(bytes: ArrayBuffer): { opened: Promise<OpenedDocument>; cancel(): void } {
  // No code generated from the document's fonts: the policy allows no eval.
  const task = getDocument({ data: new Uint8Array(bytes), isEvalSupported: false });
  const opened = task.promise.then((pdf: PDFDocumentProxy): OpenedDocument => ({
    pageCount: pdf.numPages,
    async pageSize(page) {
      const viewport = (await pdf.getPage(page)).getViewport({ scale: 1 });
      return { width: viewport.width, height: viewport.height };
    },
    draw(page, canvas, scale) {
      let cancelled = false;
      let running: { cancel(): void } | null = null;
      const done = (async () => {
        const proxy = await pdf.getPage(page);
        if (cancelled) throw new RenderingCancelledException('Rendering cancelled');
        const task = proxy.render({ canvas, viewport: proxy.getViewport({ scale }) });
        running = task;
        await task.promise;
      })();
      return {
        done,
        cancel() {
          cancelled = true;
          running?.cancel();
        },
      };
    },
    destroy: () => void task.destroy(),
  }));
  return { opened, cancel: () => void task.destroy() };
}
