import { useEffect, useState, useSyncExternalStore } from 'react';
import { desktopBridge } from '../../core/desktop/desktopBridge';
import { environment } from '../../core/env/environment';
import { onSignOut } from '../../core/session/signOutTasks';
import { monitorApi } from './monitorApi';
import { createMonitoringController, type MonitorApi, type MonitorHost } from './monitoringController';
import { MonitoringNotice } from './MonitoringNotice';
import { updateStatus } from './monitorStore';

export interface MonitoringControllerProps {
  readonly signedIn: boolean;
  /** Monitoring exists only inside the desktop shell. */
  readonly desktop?: boolean;
  readonly host?: MonitorHost;
  readonly api?: MonitorApi;
}

/** Runs activity monitoring while a user is signed in to the desktop app, and shows its notice. */
export function MonitoringController({ signedIn, desktop = environment.isDesktop, host = desktopBridge, api = monitorApi }: MonitoringControllerProps) {
  const [controller] = useState(() => createMonitoringController({ host, api }));
  const showNotice = useSyncExternalStore(controller.subscribe, () => controller.showNotice);

  useEffect(() => {
    if (!desktop) return;
    if (!signedIn) {
      updateStatus({ enabled: false });
      return;
    }
    controller.arm();
    // An explicit sign-out leaves the page without taking it down: hide the indicator and upload first.
    const stopAtSignOut = onSignOut(() => controller.disarm());
    return () => {
      stopAtSignOut();
      void controller.disarm();
    };
  }, [controller, desktop, signedIn]);

  if (!showNotice) return null;
  return <MonitoringNotice onAcknowledge={() => void controller.acknowledge()} />;
}
