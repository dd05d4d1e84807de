// Activity monitoring, as the panel document and the Settings page use it.

export { MonitoringCard } from './MonitoringCard';
export { MonitoringController } from './MonitoringController';
