/**
 * A name inside a plain text (a dialog's message), wrapped in first-strong
 * isolate … pop directional isolate: direction marks inside it cannot reorder
 * the text around it, as `<bdi>` does in markup.
 */
export const isolateName = (name: string) => `\u2068${name}\u2069`;
