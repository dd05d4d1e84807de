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
});
