import { environment } from '../env/environment';

// Whether the user can see the panel. In the desktop host that is while the
// panel window is open (only the desktop panel view changes it); in a browser
// tab or the mobile shell the client is always in view.

let visible = !environment.isDesktop;

export function isPanelVisible(): boolean {
  return visible;
}

export function setPanelVisible(value: boolean): void {
  visible = value;
}
