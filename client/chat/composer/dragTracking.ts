// Whether files are being dragged over a drop zone. Entering and leaving child
// elements fires nested enter/leave pairs, so the zone counts them.

export interface DragZone {
  enter(event: DragEvent | React.DragEvent): void;
  over(event: DragEvent | React.DragEvent): void;
  leave(event: DragEvent | React.DragEvent): void;
  /** Answers the dropped files (possibly none), or null for a drag that carried no files. */
  drop(event: DragEvent | React.DragEvent): File[] | null;
}

const carriesFiles = (event: DragEvent | React.DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

/** `enabled` is read at each event; a disabled zone still keeps a dropped file from opening in the window. */
export function createDragZone(enabled: () => boolean, setDragging: (dragging: boolean) => void): DragZone {
  let depth = 0;
  const claim = (event: DragEvent | React.DragEvent): boolean => {
    if (!carriesFiles(event)) return false;
    event.preventDefault();
    if (!enabled()) return false;
    event.stopPropagation();
    return true;
  };
  return {
    enter(event) {
      if (!claim(event)) return;
      depth += 1;
      if (depth === 1) setDragging(true);
    },
    over(event) {
      if (!claim(event)) return;
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    },
    leave(event) {
      if (!claim(event)) return;
      depth -= 1;
      if (depth <= 0) {
        depth = 0;
        setDragging(false);
      }
    },
    drop(event) {
      if (!claim(event)) return null;
      depth = 0;
      setDragging(false);
      return Array.from(event.dataTransfer?.files ?? []);
    },
  };
}
