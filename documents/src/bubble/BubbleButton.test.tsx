import { render, screen } from '@testing-library/react';
import { resetThemeState, storeThemeInAnotherWindow } from '../../../client/workspace/themes/testing';
import { BubbleButton } from './BubbleButton';

afterEach(resetThemeState);

describe('the bubble', () => {
  it('draws the stored accent and follows a theme chosen in the panel', () => {
    localStorage.setItem('zelvo-v3-theme-v2', 'monokai');
    render(<BubbleButton />);
    const bubble = screen.getByRole('button', { name: 'Open chat' });
    expect(bubble.style.getPropertyValue('--bubble-accent')).toBe('#a6e22e');

    storeThemeInAnotherWindow('vscode-dark');
    expect(bubble.style.getPropertyValue('--bubble-accent')).toBe('#0078d4');
  });
});
