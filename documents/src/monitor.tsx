import { mount } from './mount';
import { MonitorIndicator } from './monitor/MonitorIndicator';

mount('monitor-root', <MonitorIndicator />);
