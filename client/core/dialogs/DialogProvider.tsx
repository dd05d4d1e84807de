import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { DialogView } from './DialogView';

export interface DialogOptions {
  readonly title: string;
  readonly message?: string;
}

export interface ConfirmOptions extends DialogOptions {
  readonly confirmLabel?: string;
  readonly cancelLabel?: string;
  /** Marks a destructive choice. */
  readonly danger?: boolean;
}

export interface PromptOptions extends DialogOptions {
  readonly confirmLabel?: string;
  readonly defaultValue?: string;
  readonly placeholder?: string;
}

export type DialogRequest =
  | { readonly id: number; readonly kind: 'confirm'; readonly options: ConfirmOptions }
  | { readonly id: number; readonly kind: 'alert'; readonly options: DialogOptions }
  | { readonly id: number; readonly kind: 'prompt'; readonly options: PromptOptions };

export interface DialogService {
  /** True when confirmed, false when cancelled. */
  confirm(options: ConfirmOptions): Promise<boolean>;
  /** Settles once dismissed. */
  alert(options: DialogOptions): Promise<void>;
  /** The trimmed text when confirmed with something in it, else null. */
  prompt(options: PromptOptions): Promise<string | null>;
}

type Settle = (ok: boolean, text: string) => void;
type Queued = DialogRequest & { readonly settle: Settle };

const DialogContext = createContext<DialogService | null>(null);

/** What a dialog of `kind` answers its caller. */
export function dialogAnswer(kind: DialogRequest['kind'], ok: boolean, text: string): boolean | string | null | undefined {
  switch (kind) {
    case 'confirm':
      return ok;
    case 'alert':
      return undefined;
    case 'prompt': {
      const trimmed = text.trim();
      return ok && trimmed !== '' ? trimmed : null;
    }
  }
}

/** Shows confirmations, alerts and prompts one at a time, in the order they were asked for. */
export function DialogProvider({ children }: { children?: ReactNode }) {
  const [queue, setQueue] = useState<readonly Queued[]>([]);
  const counter = useRef(0);

  const ask = useCallback(
    <T,>(kind: DialogRequest['kind'], options: DialogOptions) =>
      new Promise<T>((resolve) => {
        counter.current += 1;
        const request = {
          id: counter.current,
          kind,
          options,
          settle: (ok: boolean, text: string) => resolve(dialogAnswer(kind, ok, text) as T),
        } as Queued;
        setQueue((current) => [...current, request]);
      }),
    [],
  );

  const service = useMemo<DialogService>(
    () => ({
      confirm: (options) => ask<boolean>('confirm', options),
      alert: (options) => ask<void>('alert', options),
      prompt: (options) => ask<string | null>('prompt', options),
    }),
    [ask],
  );

  const shown = queue[0];
  const settleShown = useCallback(
    (ok: boolean, text: string) => {
      if (shown === undefined) return;
      setQueue((current) => (current[0] === shown ? current.slice(1) : current));
      shown.settle(ok, text);
    },
    [shown],
  );

  return (
    <DialogContext.Provider value={service}>
      {children}
      {shown !== undefined && <DialogView key={shown.id} request={shown} onSettle={settleShown} />}
    </DialogContext.Provider>
  );
}

export function useDialog(): DialogService {
  const service = useContext(DialogContext);
  if (service === null) throw new Error('useDialog must be used inside <DialogProvider>');
  return service;
}
