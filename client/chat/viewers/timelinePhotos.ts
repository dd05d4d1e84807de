import { timeText } from '../timeline/dividers';
import type { ChatMessage } from '../records';
import { isImage } from './attachmentKinds';
import type { Photo } from './PhotoViewer';

/** Every picture of the loaded messages in timeline order, captioned with its author and time. */
export function timelinePhotos(messages: readonly ChatMessage[], locale?: string): Photo[] {
  return messages.flatMap((message) =>
    message.attachments
      .filter((attachment) => isImage(attachment.mimeType))
      .map((attachment) => ({
        id: attachment.id,
        src: attachment.fileUrl,
        alt: attachment.fileName,
        caption: `${message.author.fullName} · ${timeText(new Date(message.createdAt), locale)}`,
      })),
  );
}
