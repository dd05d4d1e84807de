import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BubbleButton } from './BubbleButton';

function renderBubble(props: Partial<{ open: boolean; unread: number }> = {}) {
  const onActivate = vi.fn();
  const onDragStart = vi.fn();
  const view = render(<BubbleButton open={false} unread={0} accent="#3b82f6" onActivate={onActivate} onDragStart={onDragStart} {...props} />);
  return { onActivate, onDragStart, view };
}

const PRIMARY = { button: 0, buttons: 1, pointerId: 1 };

describe('the bubble button', () => {
  it.each([
    ['stays put', [], 'activate'],
    ['moves 3 px', [[3, 0]], 'activate'],
    ['moves 2 px right and 2 px down (2.8 px away)', [[2, 2]], 'activate'],
    ['moves 4 px', [[0, 4]], 'drag'],
    ['moves 3 px right and 3 px up (4.2 px away)', [[3, -3]], 'drag'],
    ['moves 10 px in steps', [[2, 0], [5, 0], [10, 0]], 'drag'],
  ] as [string, [number, number][], 'activate' | 'drag'][])('a press that %s and is released: %s', (_case, moves, outcome) => {
    const { onActivate, onDragStart } = renderBubble();
    const button = screen.getByRole('button', { name: 'Open chat' });
    fireEvent.pointerDown(button, { ...PRIMARY, screenX: 100, screenY: 100 });
    for (const [dx, dy] of moves) fireEvent.pointerMove(button, { ...PRIMARY, screenX: 100 + dx, screenY: 100 + dy });
    fireEvent.pointerUp(button, { ...PRIMARY, buttons: 0, screenX: 100, screenY: 100 });
    expect({ activated: onActivate.mock.calls.length, dragged: onDragStart.mock.calls.length }).toEqual(
      outcome === 'drag' ? { activated: 0, dragged: 1 } : { activated: 1, dragged: 0 },
    );
  });

  it('does nothing for a right-button press, and keeps the context menu from showing', () => {
    const { onActivate, onDragStart } = renderBubble();
    const button = screen.getByRole('button', { name: 'Open chat' });
    fireEvent.pointerDown(button, { button: 2, buttons: 2, screenX: 0, screenY: 0 });
    fireEvent.pointerMove(button, { button: -1, buttons: 2, screenX: 30, screenY: 0 });
    fireEvent.pointerUp(button, { button: 2, buttons: 0, screenX: 30, screenY: 0 });
    expect(fireEvent.contextMenu(button)).toBe(false); // default prevented
    expect(onActivate).not.toHaveBeenCalled();
    expect(onDragStart).not.toHaveBeenCalled();
  });

  it.each(['{Enter}', ' '])('activates from the keyboard (%s)', async (key) => {
    const { onActivate } = renderBubble();
    screen.getByRole('button', { name: 'Open chat' }).focus();
    await userEvent.keyboard(key);
    expect(onActivate).toHaveBeenCalledTimes(1);
  });

  it.each([
    [false, 0, 'Open chat', null],
    [false, 1, 'Open chat, 1 unread', '1'],
    [false, 99, 'Open chat, 99 unread', '99'],
    [false, 100, 'Open chat, 100 unread', '99+'],
    [true, 0, 'Close chat', null],
    [true, 5, 'Close chat', '5'],
  ])('open %s with %i unread is labelled “%s” with the badge %s', (open, unread, label, badge) => {
    renderBubble({ open, unread });
    const button = screen.getByRole('button', { name: label });
    expect(button.textContent === '' ? null : button.textContent).toBe(badge);
  });
});
