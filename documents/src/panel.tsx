import { ThemeProvider } from '../../client/workspace/themes/ThemeProvider';
import { mount } from './mount';
import { StartingUp } from './panel/StartingUp';
import './panel/panel.css';

mount(
  'root',
  <ThemeProvider>
    <StartingUp />
  </ThemeProvider>,
);
