import { lazy, Suspense } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import type { FileRecord } from './attachmentKinds';
import { ViewerFrame } from './ViewerFrame';
import styles from './Viewers.module.css';

// The document viewer and the PDF renderer inside it are their own chunk,
// fetched when a document is first opened; the frame shows a spinner meanwhile.
const DocumentViewer = lazy(() => import('./DocumentViewer'));

export function OpenDocument({ file, onClose }: { file: FileRecord | null; onClose: () => void }) {
  if (file === null) return null;
  return (
    <Suspense fallback={<CodeLoading name={file.fileName} onClose={onClose} />}>
      {/* A viewer belongs to one file: another file is a new viewer. */}
      <DocumentViewer key={file.id} file={file} onClose={onClose} />
    </Suspense>
  );
}

function CodeLoading({ name, onClose }: { name: string; onClose: () => void }) {
  return (
    <ViewerFrame label={`${name} viewer`} onClose={onClose} onKey={(event, close) => event.key === 'Escape' && (close(), true)}>
      {() => (
        <span className={styles.centre}>
          <InlineSpinner size={28} label="Loading the viewer" />
        </span>
      )}
    </ViewerFrame>
  );
}
