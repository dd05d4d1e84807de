export { UsersRolesPage } from './UsersRolesPage';
