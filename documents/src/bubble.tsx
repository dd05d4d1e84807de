import { ChatBubble } from './bubble/ChatBubble';
import { mount } from './mount';

mount('bubble-root', <ChatBubble />);
