import { fileKind } from '../composer/uploadPolicy';
import { DocumentIcon, FileIcon, ImageIcon, PackageIcon, SheetIcon, SlidesIcon } from './chatIcons';

/**
 * A file name shown among other text. It is isolated from its surroundings, so
 * direction marks inside a name (a right-to-left override before "fdp.exe")
 * cannot reorder the text around it or disguise its extension beyond itself.
 */
export function FileName({ name, className }: { name: string; className?: string }) {
  return (
    <bdi className={className} dir="auto">
      {name}
    </bdi>
  );
}

const KIND_ICONS = {
  image: ImageIcon,
  installer: PackageIcon,
  spreadsheet: SheetIcon,
  presentation: SlidesIcon,
  document: DocumentIcon,
  file: FileIcon,
} as const;

export function FileKindIcon({ mimeType, size = 18 }: { mimeType: string; size?: number }) {
  const Icon = KIND_ICONS[fileKind(mimeType)];
  return <Icon size={size} />;
}
