import { BubbleButton } from './bubble/BubbleButton';
import { mount } from './mount';

mount('bubble-root', <BubbleButton />);
