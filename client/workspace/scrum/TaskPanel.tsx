import { useEffect, useState } from 'react';
import { useDialog, useModalDialog } from '../../core/dialogs';
import { icon } from '../../core/ui/icons';
import {
  parseStoryPoints,
  PRIORITY_LABELS,
  STATUS_LABELS,
  statusAfterSprintMove,
  type Person,
  type Priority,
  type Sprint,
  type Task,
  type TaskPatch,
  type TaskStatus,
} from './model';
import styles from './ScrumPage.module.css';

const CloseIcon = icon(['M6 6l12 12', 'M18 6L6 18']);
const TrashIcon = icon(['M4 7h16', 'M10 11v6', 'M14 11v6', 'M6 7l1 13h10l1-13', 'M9 7V4h6v3']);

const STATUSES: readonly TaskStatus[] = ['BACKLOG', 'TODO', 'IN_PROGRESS', 'DONE'];
const PRIORITIES: readonly Priority[] = ['URGENT', 'HIGH', 'MEDIUM', 'LOW'];

interface TaskPanelProps {
  readonly task: Task;
  readonly members: readonly Person[];
  readonly sprints: readonly Sprint[];
  readonly onUpdate: (patch: TaskPatch) => void;
  readonly onDelete: () => void;
  readonly onClose: () => void;
}

/** Every field of one task, over the page from the right; each edit is saved as it ends. */
export function TaskPanel({ task, members, sprints, onUpdate, onDelete, onClose }: TaskPanelProps) {
  const dialogs = useDialog();
  const box = useModalDialog(['[data-panel-close]']);
  const [title, setTitle] = useState(task.title);
  const [points, setPoints] = useState(task.storyPoints === null ? '' : String(task.storyPoints));
  const [description, setDescription] = useState(task.description ?? '');

  // The fields follow the stored task when the server's copy changes.
  useEffect(() => setTitle(task.title), [task.title]);
  useEffect(() => setPoints(task.storyPoints === null ? '' : String(task.storyPoints)), [task.storyPoints]);
  useEffect(() => setDescription(task.description ?? ''), [task.description]);


  const saveTitle = () => {
    const next = title.trim();
    if (next === '') setTitle(task.title);
    else if (next !== task.title) onUpdate({ title: next });
  };

  const savePoints = (field: HTMLInputElement) => {
    // Text that is not a number reaches the page as an empty value marked as bad input: it must not clear the points.
    const value = field.validity.badInput ? undefined : parseStoryPoints(points);
    if (value !== undefined && value !== task.storyPoints) {
      onUpdate({ storyPoints: value });
      return;
    }
    const stored = task.storyPoints === null ? '' : String(task.storyPoints);
    // Set on the field too: its state may already read the same while the field still shows the text.
    field.value = stored;
    setPoints(stored);
  };

  const saveDescription = () => {
    const next = description.trim();
    if (next !== (task.description ?? '')) onUpdate({ description: next === '' ? null : next });
  };

  const sprintChoices = sprints.filter((sprint) => sprint.status !== 'COMPLETED' || sprint.id === task.sprintId);

  const askDelete = async () => {
    const yes = await dialogs.confirm({
      title: 'Delete this task?',
      message: `"${task.title}" will be removed. This can’t be undone.`,
      confirmLabel: 'Delete',
      danger: true,
    });
    if (yes) onDelete();
  };

  return (
    // The backdrop closes for pointer users; the keyboard has Escape and the close button.
    // eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions, jsx-a11y/click-events-have-key-events
    <dialog
      ref={box}
      className={styles.panel}
      aria-label={`Task: ${task.title}`}
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className={styles.panelBody}>
        <div className={styles.panelBar}>
          <button type="button" className={styles.iconButton} aria-label="Delete task" title="Delete task" onClick={() => void askDelete()}>
            <TrashIcon size={16} />
          </button>
          {task.ticket !== null && (
            <span className={styles.chip} title="Synced with Projects">
              {task.ticket}
            </span>
          )}
          <span className={styles.spacer} />
          <button data-panel-close type="button" className={styles.iconButton} aria-label="Close (Esc)" title="Close (Esc)" onClick={onClose}>
            <CloseIcon size={16} />
          </button>
        </div>
        <input
          className={styles.panelTitle}
          aria-label="Title"
          maxLength={300}
          value={title}
          onChange={(event) => setTitle(event.currentTarget.value)}
          onBlur={saveTitle}
          onKeyDown={(event) => {
            if (event.key === 'Enter') event.currentTarget.blur();
          }}
        />
        <div className={styles.fields}>
          <label>
            Status
            <select value={task.status} onChange={(event) => onUpdate({ status: event.currentTarget.value as TaskStatus })}>
              {STATUSES.map((status) => (
                <option key={status} value={status}>
                  {STATUS_LABELS[status]}
                </option>
              ))}
            </select>
          </label>
          <label>
            Assignee
            <select value={task.assignee?.id ?? ''} onChange={(event) => onUpdate({ assigneeId: event.currentTarget.value || null })}>
              <option value="">Unassigned</option>
              {members.map((person, index) => (
                <option key={person.id} value={person.id}>
                  {person.fullName}
                  {index === 0 ? ' (me)' : ''}
                </option>
              ))}
            </select>
          </label>
          <label>
            Priority
            <select value={task.priority ?? ''} onChange={(event) => onUpdate({ priority: (event.currentTarget.value || null) as Priority | null })}>
              <option value="">None</option>
              {PRIORITIES.map((priority) => (
                <option key={priority} value={priority}>
                  {PRIORITY_LABELS[priority]}
                </option>
              ))}
            </select>
          </label>
          <label>
            Due date
            <input type="date" value={task.dueDate?.slice(0, 10) ?? ''} onChange={(event) => onUpdate({ dueDate: event.currentTarget.value || null })} />
          </label>
          <label>
            Story points
            <input
              type="number"
              min={0}
              max={1000}
              placeholder="–"
              value={points}
              onChange={(event) => setPoints(event.currentTarget.value)}
              onBlur={(event) => savePoints(event.currentTarget)}
              onKeyDown={(event) => {
                if (event.key === 'Enter') event.currentTarget.blur();
              }}
            />
          </label>
          <label>
            Sprint
            <select
              value={task.sprintId ?? ''}
              onChange={(event) => {
                const sprintId = event.currentTarget.value || null;
                const status = statusAfterSprintMove(task.status, sprintId);
                onUpdate(status === task.status ? { sprintId } : { sprintId, status });
              }}
            >
              <option value="">Backlog</option>
              {sprintChoices.map((sprint) => (
                <option key={sprint.id} value={sprint.id}>
                  {sprint.name}
                </option>
              ))}
            </select>
          </label>
        </div>
        <label className={styles.description}>
          Description
          <textarea
            rows={8}
            maxLength={20000}
            placeholder="Add details, links or a checklist…"
            value={description}
            onChange={(event) => setDescription(event.currentTarget.value)}
            onBlur={saveDescription}
          />
        </label>
      </div>
    </dialog>
  );
}
