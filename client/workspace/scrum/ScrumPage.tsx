import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { ChatModal } from '../../chat/ui/ChatModal';
import { useDialog } from '../../core/dialogs';
import { endpoints } from '../../core/env/endpoints';
import { PageTour, SCRUM_PAGE_TOUR } from '../../core/tours';
import { icon } from '../../core/ui/icons';
import { InlineSpinner, PageSpinner } from '../../core/ui/Spinner';
import {
  BACKLOG_VIEW,
  belongsTo,
  columnIndex,
  completeSprintMessage,
  LAYOUT_KEY,
  localDay,
  matchesFilter,
  sprintProgress,
  sprintRange,
  storedLayout,
  type Board,
  type Layout,
  type Task,
  type TaskStatus,
} from './model';
import { TaskPanel } from './TaskPanel';
import { BoardView, ListView } from './TaskViews';
import { useBoard, type BoardController, type ProjectOptions } from './useBoard';
import styles from './ScrumPage.module.css';

const TrashIcon = icon(['M4 7h16', 'M10 11v6', 'M14 11v6', 'M6 7l1 13h10l1-13', 'M9 7V4h6v3']);
const PlusIcon = icon(['M12 5v14', 'M5 12h14']);

const SYNC_TEXT =
  'Sprints become task lists and tasks stay in sync both ways: title, description, status, priority, assignee and due date. Story points stay on the board.';

const projectText = (project: { key: string; name: string }) => `${project.key} · ${project.name}`;

function NewBoardDialog({ options, onCreate, onClose }: { options: ProjectOptions; onCreate: (name: string, projectId?: string) => Promise<void>; onClose: () => void }) {
  const [name, setName] = useState('');
  const [projectId, setProjectId] = useState('');
  const [sending, setSending] = useState(false);
  const free = options.available ? options.projects.filter((project) => project.boardId === null) : [];
  const project = free.find((each) => each.id === projectId);
  const submit = async () => {
    setSending(true);
    await onCreate(name.trim() || project!.name, project?.id);
    onClose();
  };
  return (
    <ChatModal title="New board" onClose={onClose}>
      <form
        className={styles.dialogForm}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label className={styles.field}>
          Name
          <input data-autofocus maxLength={120} placeholder={project?.name ?? 'e.g. Website relaunch'} value={name} onChange={(event) => setName(event.currentTarget.value)} />
        </label>
        {free.length > 0 && (
          <label className={styles.field}>
            Start from a project (optional)
            <select value={projectId} onChange={(event) => setProjectId(event.currentTarget.value)}>
              <option value="">Blank board</option>
              {free.map((each) => (
                <option key={each.id} value={each.id}>
                  {projectText(each)}
                </option>
              ))}
            </select>
          </label>
        )}
        {project !== undefined && <p className={styles.muted}>{SYNC_TEXT}</p>}
        <div className={styles.dialogActions}>
          <button type="button" className={styles.secondary} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className={styles.primary} disabled={sending || (name.trim() === '' && project === undefined)}>
            {sending && <InlineSpinner size={14} />}Create board
          </button>
        </div>
      </form>
    </ChatModal>
  );
}

function ConnectDialog({ board, options, onConnect, onClose }: {
  board: Board;
  options: ProjectOptions;
  onConnect: BoardController['connectProject'];
  onClose: () => void;
}) {
  const projects = options.projects.filter((project) => project.boardId === null || project.boardId === board.id);
  const [choice, setChoice] = useState<'existing' | 'new'>(projects.length > 0 ? 'existing' : 'new');
  const [projectId, setProjectId] = useState(projects[0]?.id ?? '');
  const [spaceId, setSpaceId] = useState(options.spaces[0]?.id ?? '');
  const [sending, setSending] = useState(false);
  const chosen = choice === 'existing' ? projectId : spaceId;
  const connect = async () => {
    setSending(true);
    const done = await onConnect(choice === 'existing' ? { projectId } : { newProjectSpaceId: spaceId });
    setSending(false);
    if (done) onClose();
  };
  return (
    <ChatModal title="Connect to Projects" onClose={onClose}>
      <div className={styles.dialogForm}>
        <p className={styles.muted}>{SYNC_TEXT}</p>
        <fieldset className={styles.choice} disabled={projects.length === 0}>
          <label>
            <input type="radio" name="connect" checked={choice === 'existing'} onChange={() => setChoice('existing')} /> An existing project
          </label>
          {projects.length === 0 ? (
            <p className={styles.muted}>Every project is already connected to a board.</p>
          ) : (
            <select aria-label="Project" value={projectId} onChange={(event) => setProjectId(event.currentTarget.value)}>
              {projects.map((project) => (
                <option key={project.id} value={project.id}>
                  {projectText(project)}
                </option>
              ))}
            </select>
          )}
        </fieldset>
        <fieldset className={styles.choice} disabled={options.spaces.length === 0}>
          <label>
            <input type="radio" name="connect" checked={choice === 'new'} onChange={() => setChoice('new')} /> A new project from this board
          </label>
          {options.spaces.length === 0 ? (
            <p className={styles.muted}>Create a space in Projects first.</p>
          ) : (
            <select aria-label="Space" value={spaceId} onChange={(event) => setSpaceId(event.currentTarget.value)}>
              {options.spaces.map((space) => (
                <option key={space.id} value={space.id}>
                  In space: {space.name}
                </option>
              ))}
            </select>
          )}
        </fieldset>
        <div className={styles.dialogActions}>
          <button type="button" className={styles.secondary} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={styles.primary} disabled={chosen === '' || sending} onClick={() => void connect()}>
            {sending && <InlineSpinner size={14} />}Connect
          </button>
        </div>
      </div>
    </ChatModal>
  );
}

function ProjectLink({ board, controller, onConnect }: { board: Board; controller: BoardController; onConnect: () => void }) {
  const dialogs = useDialog();
  const { available } = controller.projectOptions;
  if (board.project === null) {
    return available ? (
      <button type="button" className={styles.secondary} onClick={onConnect}>
        Connect to Projects
      </button>
    ) : null;
  }
  const project = board.project;
  const disconnect = async () => {
    const yes = await dialogs.confirm({
      title: `Disconnect from ${project.key}?`,
      message: 'The board and the project both keep all their tasks; changes just stop syncing.',
      confirmLabel: 'Disconnect',
    });
    if (yes) await controller.disconnectProject();
  };
  return (
    <span className={styles.projectLink}>
      <span className={styles.syncDot} aria-hidden="true" />
      <span>
        Synced with <strong>{project.key}</strong> · {project.name}
      </span>
      <a href={`${endpoints.projectsAppUrl}/projects/${encodeURIComponent(project.id)}`} target="_blank" rel="noopener noreferrer">
        Open in Projects
      </a>
      {available && (
        <button type="button" className={styles.linkButton} onClick={() => void disconnect()}>
          Disconnect from Projects
        </button>
      )}
    </span>
  );
}

function SprintBar({ controller }: { controller: BoardController }) {
  const dialogs = useDialog();
  const { sprints, view, items } = controller;
  if (sprints === null || view === null) return null;
  const sprint = sprints.find((each) => each.id === view);
  const open = sprints.filter((each) => each.status !== 'COMPLETED');
  const completed = sprints.filter((each) => each.status === 'COMPLETED');
  const progress = sprint && items ? sprintProgress(items) : null;
  const range = sprint ? sprintRange(sprint, localDay(new Date())) : null;

  const complete = async () => {
    if (!sprint) return;
    const unfinished = (items ?? []).filter((task) => task.status !== 'DONE').length;
    const yes = await dialogs.confirm({ title: `Complete ${sprint.name}?`, message: completeSprintMessage(unfinished), confirmLabel: 'Complete sprint' });
    if (yes) await controller.setSprintStatus(sprint.id, 'COMPLETED');
  };
  const newSprint = async () => {
    const name = await dialogs.prompt({ title: 'New sprint', placeholder: `Sprint ${sprints.length + 1}`, confirmLabel: 'Create' });
    if (name !== null) await controller.createSprint(name);
  };

  return (
    <div className={styles.sprintBar} data-tour="scrum-sprint-bar">
      <select className={styles.select} aria-label="Sprint" value={view} onChange={(event) => controller.setView(event.currentTarget.value)}>
        <option value={BACKLOG_VIEW}>Backlog</option>
        {open.map((each) => (
          <option key={each.id} value={each.id}>
            {each.name}
            {each.status === 'ACTIVE' ? ' (active)' : ''}
          </option>
        ))}
        {completed.length > 0 && (
          <optgroup label="Completed">
            {completed.map((each) => (
              <option key={each.id} value={each.id}>
                {each.name}
              </option>
            ))}
          </optgroup>
        )}
      </select>
      {sprint && sprint.status !== 'COMPLETED' && (
        <span className={`${styles.pill} ${sprint.status === 'ACTIVE' ? styles.pillActive : styles.pillPlanned}`}>
          {sprint.status === 'ACTIVE' ? 'Active' : 'Planned'}
        </span>
      )}
      {range !== null && <span className={styles.muted}>{range}</span>}
      {progress !== null && (
        <span className={styles.progress} title={`${progress.done} of ${progress.total} ${progress.unit} done`}>
          <span
            className={styles.progressTrack}
            role="progressbar"
            aria-label="Sprint progress"
            aria-valuenow={progress.percent}
            aria-valuemin={0}
            aria-valuemax={100}
          >
            <span className={styles.progressFill} style={{ width: `${progress.percent}%` }} />
          </span>
          {progress.percent}%
        </span>
      )}
      <span className={styles.spacer} />
      {sprint?.status === 'PLANNED' && (
        <button type="button" className={styles.secondary} onClick={() => void controller.setSprintStatus(sprint.id, 'ACTIVE')}>
          Start sprint
        </button>
      )}
      {sprint?.status === 'ACTIVE' && (
        <button type="button" className={styles.secondary} onClick={() => void complete()}>
          Complete sprint
        </button>
      )}
      <button type="button" className={styles.secondary} onClick={() => void newSprint()}>
        New sprint
      </button>
    </div>
  );
}

function noMatchText(search: string, mine: boolean): string {
  return `No tasks match${search.trim() !== '' ? ` “${search.trim()}”` : ''}${mine ? ' among your tasks' : ''}.`;
}

/** Boards, their sprints and tasks: a column board to drag between, or a list to tick off. */
export function ScrumPage() {
  const [params] = useSearchParams();
  const [initialBoard] = useState(() => params.get('board'));
  const controller = useBoard(initialBoard);
  const dialogs = useDialog();
  const [layout, setLayoutState] = useState<Layout>(storedLayout);
  const [search, setSearch] = useState('');
  const [mine, setMine] = useState(false);
  const [openTaskId, setOpenTaskId] = useState<string | null>(null);
  const [quickAdd, setQuickAdd] = useState<TaskStatus | null>(null);
  const [dialog, setDialog] = useState<'new-board' | 'connect' | null>(null);

  const { boards, boardId, view, items } = controller;
  const board = boards?.find((each) => each.id === boardId);
  const backlog = view === BACKLOG_VIEW;
  const shownLayout: Layout = backlog ? 'list' : layout;
  const openTask = items?.find((task) => task.id === openTaskId && view !== null && belongsTo(task, view));
  // A task that left the view closes its panel for good, even if a rollback brings it back.
  const panelGone = openTaskId !== null && items !== null && openTask === undefined;
  useEffect(() => {
    if (panelGone) setOpenTaskId(null);
  }, [panelGone]);
  // The tour starts once the sprint bar, its first anchor, is on the page (a tour passes over
  // anchors that are missing), and then stays through switches of board.
  const [tourReady, setTourReady] = useState(false);
  useEffect(() => {
    if (view !== null) setTourReady(true);
  }, [view]);

  const setLayout = (next: Layout) => {
    setLayoutState(next);
    try {
      localStorage.setItem(LAYOUT_KEY, next);
    } catch {
      // the choice holds for this page only
    }
  };

  const newBoardDialog = dialog === 'new-board' && (
    <NewBoardDialog options={controller.projectOptions} onCreate={controller.createBoard} onClose={() => setDialog(null)} />
  );

  if (boards === null) return <PageSpinner />;

  if (board === undefined) {
    return (
      <div className={styles.empty}>
        <h1 className={styles.emptyTitle}>Plan your team’s work</h1>
        <p className={styles.muted}>Create a board, add tasks, and run them in sprints.</p>
        <button type="button" className={styles.primary} onClick={() => setDialog('new-board')}>
          Create your first board
        </button>
        {newBoardDialog}
      </div>
    );
  }

  const deleteBoard = async () => {
    const yes = await dialogs.confirm({
      title: `Delete "${board.name}"?`,
      message: 'This removes all of its sprints and tasks too. This can’t be undone.',
      confirmLabel: 'Delete',
      danger: true,
    });
    if (yes) await controller.deleteBoard();
  };

  const shown = (items ?? []).filter((task) => matchesFilter(task, search, mine, controller.selfId));
  const filtering = search.trim() !== '' || mine;
  const viewProps = {
    tasks: shown,
    onOpen: (task: Task) => setOpenTaskId(task.id),
    quickAdd,
    setQuickAdd,
    onAdd: controller.createTask,
  };

  return (
    <div className={styles.page}>
      <header className={styles.header}>
        <h1 className={styles.title}>Scrum Board</h1>
        {boards.length > 1 ? (
          <select className={styles.select} aria-label="Board" value={board.id} onChange={(event) => controller.setBoardId(event.currentTarget.value)}>
            {boards.map((each) => (
              <option key={each.id} value={each.id}>
                {each.name}
              </option>
            ))}
          </select>
        ) : (
          <span className={styles.boardName}>{board.name}</span>
        )}
        <ProjectLink board={board} controller={controller} onConnect={() => setDialog('connect')} />
        <span className={styles.spacer} />
        {tourReady && <PageTour tourId={SCRUM_PAGE_TOUR.id} steps={SCRUM_PAGE_TOUR.steps} />}
        <button type="button" className={styles.secondary} onClick={() => setDialog('new-board')}>
          <PlusIcon size={14} /> Board
        </button>
        <button type="button" className={styles.iconButton} aria-label="Delete this board" title="Delete this board" onClick={() => void deleteBoard()}>
          <TrashIcon size={16} />
        </button>
      </header>
      <SprintBar
        controller={{
          ...controller,
          setView: (next) => {
            setOpenTaskId(null);
            controller.setView(next);
          },
        }}
      />
      <div className={styles.toolbar}>
        <div className={styles.switch} role="group" aria-label="Layout" data-tour="scrum-view-toggle">
          <button
            type="button"
            aria-pressed={shownLayout === 'board'}
            disabled={backlog}
            title={backlog ? 'The backlog is a list; open a sprint for the board' : undefined}
            onClick={() => setLayout('board')}
          >
            Board
          </button>
          <button type="button" aria-pressed={shownLayout === 'list'} onClick={() => setLayout('list')}>
            List
          </button>
        </div>
        <input className={styles.search} type="search" aria-label="Search tasks" placeholder="Search tasks" value={search} onChange={(event) => setSearch(event.currentTarget.value)} />
        <button type="button" className={styles.secondary} aria-pressed={mine} onClick={() => setMine((on) => !on)}>
          My tasks
        </button>
        <span className={styles.spacer} />
        <button type="button" className={styles.primary} data-tour="scrum-new-task" disabled={view === null} onClick={() => setQuickAdd(backlog ? 'BACKLOG' : 'TODO')}>
          <PlusIcon size={14} /> New task
        </button>
      </div>
      {items === null ? (
        <PageSpinner />
      ) : (
        <>
          {shown.length === 0 && filtering && <p className={styles.muted}>{noMatchText(search, mine)}</p>}
          {shownLayout === 'board' ? (
            <BoardView
              {...viewProps}
              // The board counts the cards it shows; the move is placed in the whole column, filtered-out cards included.
              onMove={(id, status, index) => void controller.moveTask(id, status, columnIndex(items, shown, id, status, index))}
            />
          ) : (
            <ListView
              {...viewProps}
              backlog={backlog}
              onToggleDone={(task) => void controller.updateTask(task.id, { status: task.status === 'DONE' ? 'TODO' : 'DONE' })}
            />
          )}
        </>
      )}
      {openTask !== undefined && controller.sprints !== null && (
        <TaskPanel
          key={openTask.id}
          task={openTask}
          members={controller.members}
          sprints={controller.sprints}
          onUpdate={(patch) => void controller.updateTask(openTask.id, patch)}
          onDelete={() => {
            setOpenTaskId(null);
            void controller.deleteTask(openTask.id);
          }}
          onClose={() => setOpenTaskId(null)}
        />
      )}
      {newBoardDialog}
      {dialog === 'connect' && <ConnectDialog board={board} options={controller.projectOptions} onConnect={controller.connectProject} onClose={() => setDialog(null)} />}
    </div>
  );
}
