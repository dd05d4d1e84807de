export { PresenceKeeper } from './PresenceKeeper';
export { directPartner, usePresences } from './presenceStore';
export { TypingLine } from './TypingLine';
export { useTypingSignal } from './useTypingSignal';
