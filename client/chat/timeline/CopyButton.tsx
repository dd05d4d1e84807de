import { useEffect, useRef, useState } from 'react';
import { CheckIcon, CopyIcon } from '../ui/chatIcons';
import styles from './MessageRow.module.css';

export const COPY_FEEDBACK_MS = 1500;

/** The system clipboard, else a hidden text selection copied the old way. */
export async function copyToClipboard(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.append(field);
    field.select();
    try {
      return document.execCommand('copy');
    } catch {
      return false;
    } finally {
      field.remove();
    }
  }
}

export function CopyButton({ text }: { text: string }) {
  const [outcome, setOutcome] = useState<'idle' | 'copied' | 'failed'>('idle');
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  const copy = async () => {
    const copied = await copyToClipboard(text);
    setOutcome(copied ? 'copied' : 'failed');
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setOutcome('idle'), COPY_FEEDBACK_MS);
  };

  const label = outcome === 'copied' ? 'Copied' : outcome === 'failed' ? 'Couldn’t copy' : 'Copy message';
  return (
    <button type="button" className={styles.action} title={label} aria-label={label} onClick={() => void copy()}>
      {outcome === 'copied' ? <CheckIcon size={15} /> : <CopyIcon size={15} />}
    </button>
  );
}
