import type { AppPages } from '../../../client/core/app/AppRoutes';
import { ComingSoon } from '../../../client/core/app/ComingSoon';

/** The pages of the panel's navigation. */
export const pages: AppPages = {
  chat: <ComingSoon title="Chat" />,
  library: <ComingSoon title="Library" />,
  scrum: <ComingSoon title="Scrum Board" />,
  settings: <ComingSoon title="Settings" />,
  admin: <ComingSoon title="Users & Roles" />,
};
