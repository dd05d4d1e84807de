// The desktop bridge: the documents' one way to reach the host. Injected by
// the host into its own documents only; a page from any other origin never
// gets it (the host also detaches the channel before such a page loads).
(function () {
  'use strict';
  if (location.protocol !== 'zelvo:' || location.host !== 'app') return;
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;

  // qwebchannel.js is concatenated here by the host, so QWebChannel stays
  // local to this function instead of becoming a page global.
  /*@QWEBCHANNEL@*/

  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let label = null;

  const parse = (text) => {
    if (text === '') return null;
    try {
      return JSON.parse(text);
    } catch {
      return null;
    }
  };

  const ready = new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const host = channel.objects.zelvoHost;
      label = host.label;
      host.documentStarted();
      host.replied.connect((id, ok, payload) => {
        const call = pending.get(id);
        if (!call) return;
        pending.delete(id);
        // Failures are plain message strings; answers are JSON.
        if (ok) call.resolve(parse(payload));
        else call.reject(payload);
      });
      host.hostEvent.connect((name, payload) => {
        const handlers = listeners.get(name);
        if (!handlers) return;
        const value = parse(payload);
        for (const handler of [...handlers]) {
          try {
            handler(value, name);
          } catch (error) {
            console.error(error);
          }
        }
      });
      resolve(host);
    });
  });

  const call = (send) =>
    ready.then(
      (host) =>
        new Promise((resolve, reject) => {
          const id = nextCall++;
          pending.set(id, { resolve, reject });
          send(host, id);
        }),
    );

  const api = {
    invoke(command, args) {
      const json = JSON.stringify(args === undefined ? {} : args);
      return call((host, id) => host.invoke(id, String(command), json));
    },
    // A byte body is handed over as a blob: URL of this page and written to
    // disk by the web engine's own download machinery, so the bytes never
    // cross the channel; the host accepts only the download it was told of.
    async invokeBytes(command, body, headers) {
      const blob = body instanceof Blob ? body : new Blob([body]);
      const host = await ready;
      const url = URL.createObjectURL(blob);
      try {
        const transfer = await new Promise((resolve) => host.openTransfer(url, resolve));
        if (!transfer) throw 'the host refused the transfer';
        const link = document.createElement('a');
        link.href = url;
        link.download = '';
        link.click();
        const headerJson = JSON.stringify(headers || {});
        return await call((h, id) => h.invokeWithTransfer(id, String(command), transfer, headerJson));
      } finally {
        URL.revokeObjectURL(url);
      }
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (payload, eventName) => handler(payload, eventName);
      listeners.get(name).add(entry);
      return Promise.resolve(() => {
        const handlers = listeners.get(name);
        if (handlers) handlers.delete(entry);
      });
    },
    get label() {
      return label;
    },
    ready: ready.then(() => undefined),
  };

  Object.defineProperty(window, '__ZELVO_HOST__', {
    value: Object.freeze(api),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
