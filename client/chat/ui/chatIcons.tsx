import { icon } from '../../core/ui/icons';

// The chat's line symbols.

export const PaperclipIcon = icon(['M21 11.5 12.4 20a5 5 0 0 1-7.1-7.1l8.5-8.5a3.3 3.3 0 0 1 4.7 4.7l-8.5 8.5a1.7 1.7 0 0 1-2.4-2.4l7.8-7.8']);
export const SendIcon = icon(['M4 12 20 4l-6 16-3-7Z', 'M11 13l9-9']);
export const CopyIcon = icon(['M9 9h11v11H9Z', 'M5 15H4V4h11v1']);
export const CheckIcon = icon(['M5 12.5 10 17.5 19 7']);
export const EditIcon = icon(['M4 20h4L19 9l-4-4L4 16Z', 'M13.5 6.5l4 4']);
export const TrashIcon = icon(['M4 7h16', 'M10 11v6', 'M14 11v6', 'M6 7l1 13h10l1-13', 'M9 7V4h6v3']);
export const CloseIcon = icon(['M6 6l12 12', 'M18 6 6 18']);
export const MenuIcon = icon(['M4 7h16', 'M4 12h16', 'M4 17h16']);
export const PlusIcon = icon(['M12 5v14', 'M5 12h14']);
export const SettingsSmallIcon = icon(['M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6Z', 'M19 12a7 7 0 0 0-.1-1.2l2-1.6-2-3.4-2.4 1a7 7 0 0 0-2-1.2L14 3h-4l-.5 2.6a7 7 0 0 0-2 1.2l-2.4-1-2 3.4 2 1.6a7 7 0 0 0 0 2.4l-2 1.6 2 3.4 2.4-1a7 7 0 0 0 2 1.2L10 21h4l.5-2.6a7 7 0 0 0 2-1.2l2.4 1 2-3.4-2-1.6c.1-.4.1-.8.1-1.2Z']);
export const SelectIcon = icon(['M4 4h7v7H4Z', 'M13 6h7', 'M13 9h5', 'M4 13h7v7H4Z', 'M13 15h7', 'M13 18h5']);
export const ImageIcon = icon(['M4 5h16v14H4Z', 'M4 16l5-5 4 4 3-3 4 4', 'M15 9.5h.01']);
export const DocumentIcon = icon(['M6 3h8l4 4v14H6Z', 'M14 3v4h4', 'M9 12h6', 'M9 16h6']);
export const SheetIcon = icon(['M5 4h14v16H5Z', 'M5 10h14', 'M5 15h14', 'M11 4v16']);
export const SlidesIcon = icon(['M3 5h18v11H3Z', 'M12 16v4', 'M8 20h8']);
export const PackageIcon = icon(['M12 3 20 7.5v9L12 21l-8-4.5v-9Z', 'M4 7.5 12 12l8-4.5', 'M12 12v9']);
export const FileIcon = icon(['M6 3h8l4 4v14H6Z', 'M14 3v4h4']);
export const ArchiveIcon = icon(['M4 5h16v4H4Z', 'M5 9v10h14V9', 'M10 13h4']);
export const MinusIcon = icon(['M5 12h14']);
export const ChevronLeftIcon = icon(['M15 5l-7 7 7 7']);
export const ChevronRightIcon = icon(['M9 5l7 7-7 7']);
export const DownloadIcon = icon(['M12 4v11', 'M7 10l5 5 5-5', 'M5 20h14']);
