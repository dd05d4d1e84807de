import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DialogProvider, useDialog, type DialogService } from './DialogProvider';

let dialogs: DialogService;
function Grab() {
  dialogs = useDialog();
  return <button type="button">Page button</button>;
}

const renderDialogs = () =>
  render(
    <DialogProvider>
      <Grab />
    </DialogProvider>,
  );

/** Asks inside act so the queued dialog renders. */
function ask<T>(call: () => Promise<T>): Promise<T> {
  let answer!: Promise<T>;
  act(() => {
    answer = call();
  });
  return answer;
}

describe('dialog service', () => {
  beforeEach(renderDialogs);

  describe('as a modal', () => {
    const showModal = vi.fn(function (this: HTMLDialogElement) {
      this.setAttribute('open', '');
    });
    beforeEach(() => {
      showModal.mockClear();
      HTMLDialogElement.prototype.showModal = showModal;
    });
    afterEach(() => {
      delete (HTMLDialogElement.prototype as Partial<HTMLDialogElement>).showModal;
    });

    it('opens as the platform’s modal dialog, so the page behind cannot be reached', () => {
      void ask(() => dialogs.alert({ title: 'Upload failed' }));
      const dialog = screen.getByRole('dialog', { name: 'Upload failed' });
      expect(dialog.tagName).toBe('DIALOG');
      expect(showModal).toHaveBeenCalledTimes(1);
      expect(showModal.mock.contexts[0]).toBe(dialog);
    });
  });

  it('closes only itself on Escape: the view below never hears it', async () => {
    const below = vi.fn();
    document.addEventListener('keydown', below);
    try {
      const pending = ask(() => dialogs.confirm({ title: 'Delete message?' }));
      await userEvent.keyboard('{Escape}');
      await expect(pending).resolves.toBe(false);
      expect(below).not.toHaveBeenCalled();
      await userEvent.keyboard('{Escape}');
      expect(below).toHaveBeenCalledTimes(1);
    } finally {
      document.removeEventListener('keydown', below);
    }
  });

  it('gives the focus back to where it was when it closes', async () => {
    screen.getByRole('button', { name: 'Page button' }).focus();
    const pending = ask(() => dialogs.confirm({ title: 'Archive chat?' }));
    expect(screen.getByRole('button', { name: 'Confirm' })).toHaveFocus();
    await userEvent.keyboard('{Enter}');
    await expect(pending).resolves.toBe(true);
    expect(screen.getByRole('button', { name: 'Page button' })).toHaveFocus();
  });

  it('shows three confirmations one after another, each answering its own caller', async () => {
    const first = ask(() => dialogs.confirm({ title: 'Delete message?' }));
    const second = ask(() => dialogs.confirm({ title: 'Leave group?' }));
    const third = ask(() => dialogs.confirm({ title: 'Archive chat?' }));

    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    expect(screen.getByRole('alertdialog', { name: 'Delete message?' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(screen.getByRole('alertdialog', { name: 'Leave group?' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByRole('alertdialog', { name: 'Archive chat?' })).toBeInTheDocument();
    await userEvent.keyboard('{Enter}');

    await expect(Promise.all([first, second, third])).resolves.toEqual([true, false, true]);
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
  });

  it('labels a confirmation with its title, message and the caller’s button texts', async () => {
    const answer = ask(() =>
      dialogs.confirm({ title: 'Remove Grace?', message: 'She loses access at once.', confirmLabel: 'Remove', cancelLabel: 'Keep', danger: true }),
    );
    const dialog = screen.getByRole('alertdialog', { name: 'Remove Grace?' });
    expect(dialog).toHaveAccessibleDescription('She loses access at once.');
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(screen.getByRole('button', { name: 'Remove' })).toHaveFocus();
    await userEvent.click(screen.getByRole('button', { name: 'Keep' }));
    await expect(answer).resolves.toBe(false);
  });

  it.each([
    ['an alert', () => dialogs.alert({ title: 'Upload failed' }), 'dialog', undefined],
    ['a danger confirmation', () => dialogs.confirm({ title: 'Delete board?', danger: true }), 'alertdialog', false],
    ['a prompt', () => dialogs.prompt({ title: 'Rename group', defaultValue: 'Ops' }), 'alertdialog', null],
  ] as const)('Escape dismisses %s', async (_name, open, role, answer) => {
    const pending = ask<unknown>(open);
    expect(screen.getByRole(role)).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    await expect(pending).resolves.toBe(answer);
    expect(screen.queryByRole(role)).not.toBeInTheDocument();
  });

  it('dismisses on a click on the backdrop but not on one inside the dialog', async () => {
    const pending = ask(() => dialogs.confirm({ title: 'Discard draft?', message: 'The text is lost.' }));
    await userEvent.click(screen.getByText('The text is lost.'));
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('alertdialog'));
    await expect(pending).resolves.toBe(false);
  });

  it('closes an alert with OK', async () => {
    const pending = ask(() => dialogs.alert({ title: 'Couldn’t send the file', message: 'Too large.' }));
    expect(screen.queryByRole('button', { name: 'Cancel' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'OK' })).toHaveFocus();
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    await expect(pending).resolves.toBeUndefined();
  });

  describe('prompt', () => {
    it('answers the text without surrounding spaces', async () => {
      const pending = ask(() => dialogs.prompt({ title: 'Name the group', placeholder: 'Group name' }));
      const input = screen.getByRole('textbox', { name: 'Name the group' });
      expect(input).toHaveFocus();
      expect(input).toHaveAttribute('placeholder', 'Group name');
      await userEvent.type(input, '  Design review  {Enter}');
      await expect(pending).resolves.toBe('Design review');
    });

    it('cannot be confirmed while it holds only spaces', async () => {
      const pending = ask(() => dialogs.prompt({ title: 'Rename', defaultValue: 'Ops' }));
      const input = screen.getByRole('textbox', { name: 'Rename' });
      await userEvent.clear(input);
      await userEvent.type(input, '   ');
      expect(screen.getByRole('button', { name: 'Save' })).toBeDisabled();
      await userEvent.type(input, '{Enter}');
      expect(screen.getByRole('alertdialog')).toBeInTheDocument();
      await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
      await expect(pending).resolves.toBeNull();
    });

    it('starts from its default value and uses the caller’s confirm label', async () => {
      const pending = ask(() => dialogs.prompt({ title: 'Rename', defaultValue: 'Ops', confirmLabel: 'Rename group' }));
      expect(screen.getByRole('textbox', { name: 'Rename' })).toHaveValue('Ops');
      await userEvent.click(screen.getByRole('button', { name: 'Rename group' }));
      await expect(pending).resolves.toBe('Ops');
    });
  });
});

describe('useDialog', () => {
  // React reports the render error on the window and the console as well; the test reads it from the throw.
  const quiet = (event: ErrorEvent) => event.preventDefault();
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.addEventListener('error', quiet);
  });
  afterEach(() => {
    window.removeEventListener('error', quiet);
    vi.restoreAllMocks();
  });

  it('refuses to work outside the provider', () => {
    expect(() => render(<Grab />)).toThrow('useDialog must be used inside <DialogProvider>');
  });
});
