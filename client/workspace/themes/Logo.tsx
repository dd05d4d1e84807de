import type { ImgHTMLAttributes } from 'react';
import { isDarkTheme } from './catalogue';
import { useTheme } from './ThemeProvider';

type LogoProps = Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'alt'>;

/** The product logo: the light artwork on dark themes, the regular one otherwise. */
export function Logo(props: LogoProps) {
  const { theme } = useTheme();
  const src = isDarkTheme(theme) ? '/logo-light.png' : '/logo.png';
  return <img {...props} src={src} alt="Zelvo" />;
}
