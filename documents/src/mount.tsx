import { StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

/** Renders `view` into the document's mount element. */
export function mount(elementId: string, view: ReactNode): void {
  const element = document.getElementById(elementId);
  if (element === null) throw new Error(`mount element #${elementId} is missing from ${location.pathname}`);
  createRoot(element).render(<StrictMode>{view}</StrictMode>);
}
