import { App } from '../../client/core/app/App';
import { startClient } from '../../client/core/app/startClient';
import { ThemeProvider } from '../../client/workspace/themes/ThemeProvider';
import { mount } from './mount';
import { pages } from './panel/pages';
import './panel/panel.css';

startClient(() =>
  mount(
    'root',
    <ThemeProvider>
      <App pages={pages} />
    </ThemeProvider>,
  ),
);
