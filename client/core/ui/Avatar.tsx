import { useState } from 'react';
import styles from './Avatar.module.css';

/** Up to two initials from the first two words of `name`, or "?" without any. */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean).slice(0, 2);
  const letters = words.map((word) => Array.from(word)[0]?.toUpperCase() ?? '').join('');
  return letters === '' ? '?' : letters;
}

interface AvatarProps {
  readonly name: string;
  readonly url?: string | null;
  readonly size: number;
  readonly className?: string;
}

/** A round picture, or the person's initials without one or once it failed to load. */
export function Avatar({ name, url, size, className }: AvatarProps) {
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
