import { useState } from 'react';
import styles from './Avatar.module.css';

/** Up to two initials from the first two words of `name`, or "?" without any. */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean).slice(0, 2);
  const letters = words.map((word) => Array.from(word)[0]?.toUpperCase() ?? '').join('');
  return letters === '' ? '?' : letters;
}

/** Whether a person is there, shown as a dot on their picture. */
export type Presence = 'active' | 'away' | 'offline';

const PRESENCE_WORDS: Record<Presence, string> = { active: 'Active', away: 'Away', offline: 'Offline' };

/** The word a screen reader hears for a presence. */
export const presenceWord = (presence: Presence): string => PRESENCE_WORDS[presence];

interface AvatarProps {
  readonly name: string;
  readonly url?: string | null;
  readonly size: number;
  readonly className?: string;
  /** A dot in the corner, named for screen readers; none when not known. */
  readonly presence?: Presence | null;
  /** False where the caller names the presence itself after the person's name (a control whose name must start with it). */
  readonly presenceNamed?: boolean;
}

/** A round picture, or the person's initials without one or once it failed to load; with their presence when given. */
export function Avatar({ name, url, size, className, presence = null, presenceNamed = true }: AvatarProps) {
  if (presence === null) return <Picture name={name} url={url} size={size} className={className} />;
  const word = PRESENCE_WORDS[presence];
  const dot = Math.max(8, Math.round(size * 0.28));
  return (
    <span className={[styles.holder, className].filter(Boolean).join(' ')} style={{ width: size, height: size }}>
      <Picture name={name} url={url} size={size} />
      <span className={`${styles.dot} ${styles[presence]}`} style={{ width: dot, height: dot }} title={word} {...(presenceNamed ? { role: 'img', 'aria-label': word } : { 'aria-hidden': true })} />
    </span>
  );
}

function Picture({ name, url, size, className }: Omit<AvatarProps, 'presence' | 'presenceNamed'>) {
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const box = { width: size, height: size };
  const classes = [styles.avatar, className].filter(Boolean).join(' ');
  if (url && url !== failedUrl) {
    return <img className={classes} style={box} src={url} alt="" onError={() => setFailedUrl(url)} />;
  }
  return (
    <span className={classes} style={{ ...box, fontSize: Math.round(size * 0.36) }} aria-hidden="true">
      {initialsOf(name)}
    </span>
  );
}
