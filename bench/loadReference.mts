// The reference for the load run: the bare fan-out, an HTTP server that takes a
// posted message and hands it to every WebSocket of its group, with no sign-in,
// no storage and no records. What the chat server adds costs what it costs on
// top of this.
//
//   node --import tsx bench/loadReference.mts   (prints "listening on {port}")
import { randomUUID } from 'node:crypto';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocketServer, type WebSocket } from 'ws';

const groups = new Map<string, Set<WebSocket>>();
const sockets = new WebSocketServer({ noServer: true });

const server = http.createServer((request, response) => {
  const match = /^\/groups\/([\w-]+)\/messages$/.exec(request.url ?? '');
  if (request.method !== 'POST' || !match) {
    response.writeHead(404).end();
    return;
  }
  let text = '';
  request.setEncoding('utf8');
  request.on('data', (chunk: string) => (text += chunk));
  request.on('end', () => {
    const { body } = JSON.parse(text) as { body: string };
    const record = { id: randomUUID(), channelId: match[1], body, createdAt: new Date().toISOString() };
    const frame = JSON.stringify({ type: 'message', data: record });
    for (const socket of groups.get(match[1]!) ?? []) socket.send(frame);
    response.writeHead(201, { 'content-type': 'application/json' }).end(JSON.stringify({ data: record }));
  });
});

server.on('upgrade', (request, socket, head) => {
  const group = new URL(request.url ?? '/', 'http://x').searchParams.get('group');
  if (!group) {
    socket.destroy();
    return;
  }
  sockets.handleUpgrade(request, socket, head, (ws) => {
    let members = groups.get(group);
    if (!members) groups.set(group, (members = new Set()));
    members.add(ws);
    ws.on('close', () => members.delete(ws));
  });
});

server.listen(0, '127.0.0.1', () => console.log(`listening on ${(server.address() as AddressInfo).port}`));
process.once('SIGTERM', () => process.exit(0));
