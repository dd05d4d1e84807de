import { mount } from './mount';
import { MonitorPill } from './monitor/MonitorPill';

mount('monitor-root', <MonitorPill />);
