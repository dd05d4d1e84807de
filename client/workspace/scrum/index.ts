export { ScrumPage } from './ScrumPage';
