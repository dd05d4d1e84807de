import { memo, useEffect, useId, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { errorText } from '../../chat/ui/errorText';
import { Avatar } from '../../core/ui/Avatar';
import { icon } from '../../core/ui/icons';
import { BOARD_COLUMNS, dropIndex, dueChip, localDay, PRIORITY_LABELS, STATUS_LABELS, textAfterAdd, type Task, type TaskStatus } from './model';
import styles from './ScrumPage.module.css';

const PlusIcon = icon(['M12 5v14', 'M5 12h14']);
const FlagIcon = icon(['M5 21V4', 'M5 4h11l-2 4 2 4H5']);
const TickIcon = icon(['M5 12l5 5 9-10']);

const MOVE_HINT_ID = 'scrum-move-hint';

function Chips({ task }: { task: Task }) {
  const due = dueChip(task, localDay(new Date()));
  return (
    <span className={styles.chips}>
      {task.ticket !== null && (
        <span className={styles.chip} title="Ticket in Projects">
          {task.ticket}
        </span>
      )}
      {task.priority !== null && (
        <span className={`${styles.chip} ${styles[`priority${task.priority}`]}`}>
          <FlagIcon size={12} /> {PRIORITY_LABELS[task.priority]}
        </span>
      )}
      {due !== null && <span className={`${styles.chip} ${styles[`due_${due.tone}`] ?? ''}`}>{due.text}</span>}
      {task.storyPoints !== null && (
        <span className={styles.chip} title="Story points">
          {task.storyPoints} pts
        </span>
      )}
    </span>
  );
}

function Assignee({ task }: { task: Task }) {
  if (task.assignee === null) return null;
  return (
    <span title={task.assignee.fullName} className={styles.assignee}>
      <Avatar name={task.assignee.fullName} url={task.assignee.avatarUrl} size={22} />
    </span>
  );
}

const StatusMark = ({ status }: { status: TaskStatus }) => <span className={`${styles.mark} ${styles[`mark${status}`]}`} aria-hidden="true" />;

/**
 * The add field at the end of a column or group: Enter adds and stays open for
 * the next one. Only the saved title leaves the field: what is typed while it
 * saves stays, and a title the server refused stays with the reason.
 */
export function QuickAdd({ open, onOpen, onClose, onAdd }: { open: boolean; onOpen: () => void; onClose: () => void; onAdd: (title: string) => Promise<void> }) {
  const [text, setText] = useState('');
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const errorId = useId();
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);

  if (!open) {
    return (
      <button type="button" className={styles.quickAdd} onClick={onOpen}>
        <PlusIcon size={14} /> Add task
      </button>
    );
  }
  const add = (sent: string) => {
    setAdding(true);
    setError(null);
    onAdd(sent.trim())
      .then(
        () => setText((now) => textAfterAdd(now, sent)),
        (reason: unknown) => setError(`Couldn’t add the task: ${errorText(reason, 'Please try again.')}`),
      )
      .finally(() => {
        setAdding(false);
        field.current?.focus();
      });
  };
  return (
    <>
      <input
        ref={field}
        className={styles.quickField}
        aria-label="New task"
        aria-busy={adding}
        aria-invalid={error !== null}
        aria-describedby={error !== null ? errorId : undefined}
        placeholder="Task name, then Enter"
        maxLength={300}
        value={text}
        onChange={(event) => {
          setText(event.currentTarget.value);
          setError(null);
        }}
        onBlur={() => {
          if (text.trim() === '') onClose();
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            onClose();
          }
          if (event.key !== 'Enter') return;
          event.preventDefault();
          if (text.trim() !== '' && !adding) add(text);
        }}
      />
      {error !== null && (
        <p id={errorId} className={styles.quickError} role="alert">
          {error}
        </p>
      )}
    </>
  );
}

export interface TaskViewProps {
  /** The view's tasks that pass the filter, in `sortOrder`. */
  readonly tasks: readonly Task[];
  readonly onOpen: (task: Task) => void;
  readonly quickAdd: TaskStatus | null;
  readonly setQuickAdd: (status: TaskStatus | null) => void;
  readonly onAdd: (title: string, status: TaskStatus) => Promise<void>;
}

interface BoardViewProps extends TaskViewProps {
  readonly onMove: (taskId: string, status: TaskStatus, index: number) => void;
}

interface CardActions {
  dragStart(taskId: string): void;
  dragEnd(): void;
  open(task: Task): void;
  key(event: KeyboardEvent<HTMLElement>, task: Task): void;
}

/**
 * One card of the board. Memoised with actions that keep their identity, so
 * a drag — which changes the board's state at every new drop position —
 * renders only the cards whose task or dragging state changed.
 */
const TaskCard = memo(function TaskCard({ task, dragging, actions }: { task: Task; dragging: boolean; actions: CardActions }) {
  return (
    <div
      draggable
      data-card-id={task.id}
      className={`${styles.taskCard} ${dragging ? styles.dragging : ''}`}
      onDragStart={(event) => {
        event.dataTransfer.effectAllowed = 'move';
        event.dataTransfer.setData('text/plain', task.id);
        actions.dragStart(task.id);
      }}
      onDragEnd={actions.dragEnd}
    >
      {/* The button stretches over the whole card, so a click anywhere opens it. */}
      <button
        type="button"
        data-task-id={task.id}
        className={styles.cardOpen}
        aria-label={`Open task ${task.title}`}
        aria-describedby={MOVE_HINT_ID}
        onClick={() => actions.open(task)}
        onKeyDown={(event) => actions.key(event, task)}
      >
        <span className={task.status === 'DONE' ? styles.doneTitle : styles.taskTitle}>{task.title}</span>
      </button>
      <span className={styles.cardFoot}>
        <Chips task={task} />
        <Assignee task={task} />
      </span>
    </div>
  );
});

/**
 * Three columns a card is dragged between with the pointer. From the keyboard
 * a focused card moves with Alt and the arrow keys: left and right to the
 * neighbouring column, up and down within its column.
 */
export function BoardView({ tasks, onOpen, onMove, quickAdd, setQuickAdd, onAdd }: BoardViewProps) {
  const [dragged, setDragged] = useState<string | null>(null);
  const [target, setTarget] = useState<{ status: TaskStatus; index: number } | null>(null);
  const [announcement, setAnnouncement] = useState('');
  const refocus = useRef<string | null>(null);
  const board = useRef<HTMLDivElement>(null);
  const columnOf = (status: TaskStatus) => tasks.filter((task) => task.status === status);

  useEffect(() => {
    if (refocus.current === null) return;
    board.current?.querySelector<HTMLElement>(`[data-task-id="${CSS.escape(refocus.current)}"]`)?.focus();
    refocus.current = null;
  }, [tasks]);

  const over = (event: DragEvent<HTMLElement>, status: TaskStatus) => {
    if (dragged === null) return;
    event.preventDefault();
    const cards = [...event.currentTarget.querySelectorAll<HTMLElement>('[data-card-id]')].filter((card) => card.dataset.cardId !== dragged);
    const middles = cards.map((card) => {
      const box = card.getBoundingClientRect();
      return box.top + box.height / 2;
    });
    const index = dropIndex(event.clientY, middles);
    if (target?.status !== status || target.index !== index) setTarget({ status, index });
  };

  const drop = (event: DragEvent<HTMLElement>, status: TaskStatus) => {
    event.preventDefault();
    if (dragged !== null && target !== null) onMove(dragged, status, target.index);
    setDragged(null);
    setTarget(null);
  };

  const keyMove = (event: KeyboardEvent<HTMLElement>, task: Task) => {
    if (!event.altKey) return;
    const column = BOARD_COLUMNS.indexOf(task.status);
    const position = columnOf(task.status).findIndex((each) => each.id === task.id);
    let status = task.status;
    let index = position;
    if (event.key === 'ArrowLeft' && column > 0) [status, index] = [BOARD_COLUMNS[column - 1]!, columnOf(BOARD_COLUMNS[column - 1]!).length];
    else if (event.key === 'ArrowRight' && column < BOARD_COLUMNS.length - 1)
      [status, index] = [BOARD_COLUMNS[column + 1]!, columnOf(BOARD_COLUMNS[column + 1]!).length];
    else if (event.key === 'ArrowUp' && position > 0) index = position - 1;
    else if (event.key === 'ArrowDown' && position < columnOf(task.status).length - 1) index = position + 1;
    else return;
    event.preventDefault();
    refocus.current = task.id;
    onMove(task.id, status, index);
    const size = columnOf(status).filter((each) => each.id !== task.id).length + 1;
    setAnnouncement(`${task.title} moved to ${STATUS_LABELS[status]}, position ${Math.min(index, size - 1) + 1} of ${size}.`);
  };

  // The cards call the latest handlers through one object that never changes.
  const latest = useRef({ onOpen, keyMove });
  latest.current = { onOpen, keyMove };
  const [cardActions] = useState<CardActions>(() => ({
    dragStart: (taskId) => setDragged(taskId),
    dragEnd: () => {
      setDragged(null);
      setTarget(null);
    },
    open: (task) => latest.current.onOpen(task),
    key: (event, task) => latest.current.keyMove(event, task),
  }));

  return (
    <div ref={board} className={styles.columns}>
      <p id={MOVE_HINT_ID} className={styles.visuallyHidden}>
        Alt and the arrow keys move the task between columns and within its column.
      </p>
      <p className={styles.visuallyHidden} aria-live="polite">
        {announcement}
      </p>
      {BOARD_COLUMNS.map((status) => {
        const column = columnOf(status);
        const points = column.reduce((sum, task) => sum + (task.storyPoints ?? 0), 0);
        const shownCards = column.filter((task) => task.id !== dragged || target === null);
        return (
          <section
            key={status}
            className={`${styles.column} ${target?.status === status ? styles.columnTarget : ''}`}
            aria-label={STATUS_LABELS[status]}
            onDragOver={(event) => over(event, status)}
            onDragLeave={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setTarget(null);
            }}
            onDrop={(event) => drop(event, status)}
          >
            <h2 className={styles.columnHead}>
              <StatusMark status={status} />
              {STATUS_LABELS[status]}
              <span className={styles.count}>{column.length}</span>
              {points > 0 && <span className={styles.points}>{points} pts</span>}
            </h2>
            <div className={styles.cards}>
              {column.length === 0 && target === null && <p className={styles.dropHere}>Drop tasks here</p>}
              {shownCards.map((task, index) => (
                <div key={task.id} className={styles.cardSlot}>
                  {target?.status === status && target.index === index && <div className={styles.dropLine} />}
                  <TaskCard task={task} dragging={task.id === dragged} actions={cardActions} />
                </div>
              ))}
              {target?.status === status && target.index >= shownCards.length && <div className={styles.dropLine} />}
            </div>
            <QuickAdd open={quickAdd === status} onOpen={() => setQuickAdd(status)} onClose={() => setQuickAdd(null)} onAdd={(title) => onAdd(title, status)} />
          </section>
        );
      })}
    </div>
  );
}

interface ListViewProps extends TaskViewProps {
  readonly backlog: boolean;
  readonly onToggleDone: (task: Task) => void;
}

/** Groups by status with a tick per row; the backlog is one group. */
export function ListView({ tasks, backlog, onOpen, onToggleDone, quickAdd, setQuickAdd, onAdd }: ListViewProps) {
  const groups: readonly TaskStatus[] = backlog ? ['BACKLOG'] : BOARD_COLUMNS;
  return (
    <div className={styles.groups}>
      {groups.map((status) => {
        const group = tasks.filter((task) => task.status === status);
        return (
          <section key={status} className={styles.group} aria-label={STATUS_LABELS[status]}>
            <h2 className={styles.columnHead}>
              <StatusMark status={status} />
              {STATUS_LABELS[status]}
              <span className={styles.count}>{group.length}</span>
            </h2>
            <ul className={styles.rows}>
              {group.map((task) => (
                <li key={task.id} className={styles.row}>
                  {!backlog && (
                    <button
                      type="button"
                      className={`${styles.tick} ${task.status === 'DONE' ? styles.ticked : ''}`}
                      aria-label={`Mark ${task.title} ${task.status === 'DONE' ? 'not done' : 'done'}`}
                      onClick={() => onToggleDone(task)}
                    >
                      <TickIcon size={12} />
                    </button>
                  )}
                  <button type="button" className={styles.rowOpen} aria-label={`Open task ${task.title}`} onClick={() => onOpen(task)}>
                    <span className={task.status === 'DONE' ? styles.doneTitle : styles.taskTitle}>{task.title}</span>
                  </button>
                  <Chips task={task} />
                  <Assignee task={task} />
                </li>
              ))}
            </ul>
            <QuickAdd open={quickAdd === status} onOpen={() => setQuickAdd(status)} onClose={() => setQuickAdd(null)} onAdd={(title) => onAdd(title, status)} />
          </section>
        );
      })}
    </div>
  );
}
