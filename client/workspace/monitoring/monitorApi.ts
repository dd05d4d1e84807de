import { monitor } from '../../core/transport/catalogue';
import type { MonitorApi } from './monitoringController';

/** The monitoring endpoints of the chat server; uploads are only ever sent with the indicator shown. */
export const monitorApi: MonitorApi = {
  getPolicy: () => monitor.getPolicy<{ enabled: boolean }>(),
  recordConsent: (deviceLabel) => monitor.recordConsent({ deviceLabel }),
  sendActivity: (deviceLabel, samples) => monitor.sendActivity({ deviceLabel, indicatorShown: true, samples }),
};
