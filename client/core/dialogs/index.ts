export { DialogProvider, useDialog, type ConfirmOptions, type DialogOptions, type DialogService, type PromptOptions } from './DialogProvider';
export { useModalDialog } from './useModalDialog';
