import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../../chat/ui/errorText';
import { useDialog } from '../../core/dialogs';
import { useSession } from '../../core/session/SessionProvider';
import { boards as boardCalls, items, sprints as sprintCalls, users } from '../../core/transport/catalogue';
import {
  BACKLOG_VIEW,
  bySortOrder,
  initialView,
  movePatches,
  revertPatch,
  withChange,
  withTasks,
  type Board,
  type Change,
  type Person,
  type Sprint,
  type SprintStatus,
  type Task,
  type TaskPatch,
  type TaskStatus,
  type View,
} from './model';

export interface ProjectOptions {
  readonly available: boolean;
  readonly projects: readonly { id: string; key: string; name: string; boardId: string | null }[];
  readonly spaces: readonly { id: string; name: string }[];
}

const NO_PROJECTS: ProjectOptions = { available: false, projects: [], spaces: [] };

const byName = (a: Person, b: Person) => a.fullName.localeCompare(b.fullName);

/** The boards, sprints and tasks of one open Scrum Board page, and every change to them. */
export function useBoard(initialBoardId: string | null) {
  const dialogs = useDialog();
  const self = useSession().user;
  const [boards, setBoards] = useState<readonly Board[] | null>(null);
  const [boardId, setBoardIdState] = useState<string | null>(null);
  const [sprints, setSprints] = useState<readonly Sprint[] | null>(null);
  const [view, setViewState] = useState<View | null>(null);
  const [tasks, setTasks] = useState<readonly Task[] | null>(null);
  const [others, setOthers] = useState<readonly Person[]>([]);
  const [projectOptions, setProjectOptions] = useState<ProjectOptions>(NO_PROJECTS);
  const [reload, setReload] = useState(0);
  // The list as it is now, for a change to remember what to go back to.
  const current = useRef<readonly Task[] | null>(null);
  current.current = tasks;
  const shown = useRef<{ boardId: string | null; view: View | null }>({ boardId: null, view: null });

  const fail = useCallback(
    (title: string, error: unknown) => void dialogs.alert({ title, message: errorText(error, 'Please try again.') }),
    [dialogs],
  );

  const members: readonly Person[] = self ? [{ id: self.id, fullName: self.fullName, avatarUrl: self.avatarUrl }, ...others] : others;

  const loadProjectOptions = useCallback(() => {
    boardCalls
      .projectOptions<ProjectOptions>()
      .then(setProjectOptions)
      .catch(() => setProjectOptions(NO_PROJECTS));
  }, []);

  useEffect(() => {
    boardCalls
      .list<Board[]>()
      .then((list) => {
        setBoards(list);
        setBoardIdState((list.find((board) => board.id === initialBoardId) ?? list[0])?.id ?? null);
      })
      .catch((error: unknown) => {
        setBoards([]);
        fail('Couldn’t load your boards', error);
      });
    users
      .list<Person[]>()
      .then((list) => setOthers([...list].filter((person) => person.id !== self?.id).sort(byName)))
      .catch(() => setOthers([]));
    loadProjectOptions();
    // Opening the page reads the address once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const loadTasks = useCallback(
    (board: string, next: View) => {
      setTasks(null);
      items
        .list<Task[]>(board, next)
        .then((list) => {
          if (shown.current.boardId === board && shown.current.view === next) setTasks(bySortOrder(list));
        })
        .catch((error: unknown) => {
          if (shown.current.boardId === board && shown.current.view === next) fail('Couldn’t load tasks', error);
        });
    },
    [fail],
  );

  const setView = useCallback(
    (next: View) => {
      if (boardId === null) return;
      shown.current = { boardId, view: next };
      setViewState(next);
      loadTasks(boardId, next);
    },
    [boardId, loadTasks],
  );

  useEffect(() => {
    shown.current = { boardId, view: null };
    setSprints(null);
    setViewState(null);
    setTasks(null);
    if (boardId === null) return;
    let live = true;
    sprintCalls
      .list<Sprint[]>(boardId)
      .then((list) => {
        if (!live) return;
        setSprints(list);
        const first = initialView(list);
        shown.current = { boardId, view: first };
        setViewState(first);
        loadTasks(boardId, first);
      })
      .catch((error: unknown) => {
        if (live) fail('Couldn’t load sprints', error);
      });
    return () => {
      live = false;
    };
  }, [boardId, reload, loadTasks, fail]);

  const setBoardId = (id: string | null) => setBoardIdState(id);

  const replaceBoard = (board: Board) => setBoards((list) => (list ?? []).map((each) => (each.id === board.id ? board : each)));

  const createBoard = async (name: string, projectId?: string) => {
    try {
      const board = await boardCalls.create<Board>(projectId === undefined ? { name } : { name, projectId });
      setBoards((list) => [...(list ?? []), board]);
      setBoardIdState(board.id);
      if (projectId !== undefined) loadProjectOptions();
    } catch (error) {
      fail('Couldn’t create the board', error);
    }
  };

  const deleteBoard = async () => {
    if (boardId === null) return;
    try {
      await boardCalls.remove(boardId);
      const rest = (boards ?? []).filter((board) => board.id !== boardId);
      setBoards(rest);
      setBoardIdState(rest[0]?.id ?? null);
    } catch (error) {
      fail('Couldn’t delete the board', error);
    }
  };

  const connectProject = async (choice: { projectId: string } | { newProjectSpaceId: string }): Promise<boolean> => {
    if (boardId === null) return false;
    try {
      replaceBoard(await boardCalls.connect<Board>(boardId, choice));
      setReload((count) => count + 1);
      loadProjectOptions();
      return true;
    } catch (error) {
      fail('Couldn’t connect to Projects', error);
      return false;
    }
  };

  const disconnectProject = async () => {
    if (boardId === null) return;
    try {
      replaceBoard(await boardCalls.disconnect<Board>(boardId));
      setReload((count) => count + 1);
      loadProjectOptions();
    } catch (error) {
      fail('Couldn’t disconnect', error);
    }
  };

  const createSprint = async (name: string) => {
    if (boardId === null) return;
    try {
      const sprint = await sprintCalls.create<Sprint>(boardId, { name });
      setSprints((list) => [...(list ?? []), sprint]);
      setView(sprint.id);
    } catch (error) {
      fail('Couldn’t create the sprint', error);
    }
  };

  const setSprintStatus = async (sprintId: string, status: SprintStatus) => {
    try {
      const sprint = await sprintCalls.update<Sprint>(sprintId, { status });
      setSprints((list) => (list ?? []).map((each) => (each.id === sprint.id ? sprint : each)));
    } catch (error) {
      fail('Couldn’t update the sprint', error);
    }
  };

  /**
   * Puts the tasks `updated` gives (from the list shown then) into the list shown,
   * in whatever view that is by now: a change's answer or rollback concerns
   * those tasks, not the view the change was made in.
   */
  const settle = (board: string, updated: (list: readonly Task[]) => readonly Task[]) => {
    const { boardId: shownBoard, view: shownView } = shown.current;
    if (shownBoard !== board || shownView === null) return;
    setTasks((list) => (list === null ? list : withTasks(list, updated(list), shownView)));
  };

  /** Adds a task to the view shown; a refusal rejects, for the add field to keep the title and say why. */
  const createTask = async (title: string, status: TaskStatus) => {
    if (boardId === null || view === null) return;
    const created = await items.create<Task>(boardId, { title, status, sprintId: view === BACKLOG_VIEW ? null : view });
    if (shown.current.boardId === boardId && shown.current.view === view) setTasks((list) => [...(list ?? []), created]);
  };

  /** Shows the change at once, sends its patches together, and gives the changed fields back if any is refused. */
  const change = async (patches: Change) => {
    const before = current.current;
    if (before === null || boardId === null || view === null || patches.length === 0) return;
    const board = boardId;
    setTasks(withChange(before, patches, view, members));
    try {
      const saved = await Promise.all(patches.map(([id, patch]) => items.update<Task>(id, { ...patch })));
      settle(board, () => saved);
    } catch (error) {
      settle(board, (list) =>
        patches.flatMap(([id, patch]) => {
          const old = before.find((task) => task.id === id);
          return old === undefined ? [] : [revertPatch(list.find((task) => task.id === id) ?? old, old, patch)];
        }),
      );
      fail('Couldn’t save the change', error);
    }
  };

  const updateTask = (taskId: string, patch: TaskPatch) => change([[taskId, patch]]);

  /** `index` counts the whole `status` column, the moved task left out. */
  const moveTask = (taskId: string, status: TaskStatus, index: number) => change(movePatches(current.current ?? [], taskId, status, index));

  const deleteTask = async (taskId: string) => {
    const gone = current.current?.find((task) => task.id === taskId);
    if (gone === undefined || boardId === null) return;
    const board = boardId;
    setTasks((list) => list?.filter((task) => task.id !== taskId) ?? list);
    try {
      await items.remove(taskId);
    } catch (error) {
      settle(board, () => [gone]);
      fail('Couldn’t delete the task', error);
    }
  };

  return {
    boards,
    boardId,
    setBoardId,
    sprints,
    view,
    setView,
    items: tasks,
    members,
    selfId: self?.id,
    projectOptions,
    createBoard,
    deleteBoard,
    connectProject,
    disconnectProject,
    createSprint,
    setSprintStatus,
    createTask,
    updateTask,
    moveTask,
    deleteTask,
  };
}

export type BoardController = ReturnType<typeof useBoard>;
