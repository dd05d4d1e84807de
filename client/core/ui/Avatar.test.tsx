import { fireEvent, render, screen } from '@testing-library/react';
import { Avatar, initialsOf } from './Avatar';

describe('avatar', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['  grace   brewster hopper ', 'GB'],
    ['émile', 'É'],
    ['   ', '?'],
    ['', '?'],
  ])('initials of %j are %s', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it('shows initials sized 0.36 of the avatar once the picture fails', () => {
    const { container } = render(<Avatar name="Ada Lovelace" url="/broken.png" size={30} />);
    fireEvent.error(container.querySelector('img')!);
    expect(screen.getByText('AL')).toHaveStyle({ width: '30px', fontSize: '11px' });
  });

  it.each([
    ['active', 'Active'],
    ['away', 'Away'],
    ['offline', 'Offline'],
  ] as const)('names a %s dot %j for screen readers, over the picture or the initials', (presence, word) => {
    const { container } = render(
      <>
        <Avatar name="Ada Lovelace" url="/ada.png" size={30} presence={presence} />
        <Avatar name="Grace Hopper" size={30} presence={presence} />
      </>,
    );
    expect(screen.getAllByRole('img', { name: word })).toHaveLength(2);
    expect([container.querySelector('img'), screen.getByText('GH')].every(Boolean)).toBe(true);
  });

  it('leaves the naming to the caller when asked, so a button named by its text starts with the person', () => {
    render(
      <button type="button">
        <Avatar name="Marcus Lee" size={30} presence="active" presenceNamed={false} />
        Marcus Lee, Active
      </button>,
    );
    expect(screen.getByRole('button', { name: 'Marcus Lee, Active' })).toBeInTheDocument();
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('shows no dot where the presence isn’t known', () => {
    render(<Avatar name="Ada Lovelace" size={30} presence={null} />);
    expect(screen.queryByRole('img')).toBeNull();
  });
});
