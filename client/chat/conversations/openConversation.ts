// The conversation the chat page shows right now, app-wide; notifications are
// not raised for it while the user looks at it.

let open: string | null = null;

export const openConversation = {
  get: (): string | null => open,
  set(id: string | null): void {
    open = id;
  },
};

// A request to open a conversation (`zelvo:open-channel`, detail: its id) made
// before the chat page has started waits here for it.
let pendingRequest: string | null = null;
let pageListening = false;

window.addEventListener('zelvo:open-channel', (event) => {
  const id = (event as CustomEvent<unknown>).detail;
  if (typeof id === 'string' && id !== '' && !pageListening) pendingRequest = id;
});

/** The chat page takes the waiting request at its start and hears later ones itself. */
export function takeOpenRequest(): string | null {
  const id = pendingRequest;
  pendingRequest = null;
  return id;
}

export function setChatPageListening(listening: boolean): void {
  pageListening = listening;
}
