import { describe, expect, it } from 'vitest';
import { CLOSE_FORBIDDEN, CLOSE_TOO_MANY, CLOSE_UNAUTHORIZED, Hub, MAX_STREAMS_PER_USER, type Connection } from '../src/realtime/hub.js';

/** A connection that records what it was sent, standing in for a socket. */
function fakeConnection() {
  const frames: unknown[] = [];
  const closes: number[] = [];
  const connection: Connection = {
    send: (bytes) => frames.push(JSON.parse(bytes.toString())),
    close: (code) => closes.push(code),
  };
  return { connection, frames, closes };
}

const frame = { type: 'message' as const, data: { id: 'm1' } };

describe('Hub fan-out', () => {
  it('delivers to every connection of the listed users, once per user, and to no one else', () => {
    const hub = new Hub();
    const aliceTab = fakeConnection();
    const aliceDesktop = fakeConnection();
    const bob = fakeConnection();
    const carol = fakeConnection();
    hub.add('alice', 't1', aliceTab.connection);
    hub.add('alice', 't2', aliceDesktop.connection);
    hub.add('bob', 't3', bob.connection);
    hub.add('carol', 't4', carol.connection);

    expect(hub.publish(['alice', 'bob', 'alice', 'nobody'], frame)).toBe(3);
    expect([aliceTab.frames, aliceDesktop.frames, bob.frames, carol.frames]).toEqual([[frame], [frame], [frame], []]);
  });

  it('stops delivering after a connection is removed and keeps the user’s other connections', () => {
    const hub = new Hub();
    const first = fakeConnection();
    const second = fakeConnection();
    const removeFirst = hub.add('alice', 't1', first.connection);
    hub.add('alice', 't2', second.connection);
    removeFirst();
    removeFirst(); // removing twice is harmless
    hub.publish(['alice'], frame);
    expect([first.frames.length, second.frames.length, hub.connectionCount()]).toEqual([0, 1, 1]);
  });

  it('keeps delivering to others when one connection throws', () => {
    const hub = new Hub();
    const healthy = fakeConnection();
    hub.add('alice', 't1', { send: () => { throw new Error('socket gone'); }, close: () => undefined });
    hub.add('bob', 't2', healthy.connection);
    expect(hub.publish(['alice', 'bob'], frame)).toBe(1);
    expect(healthy.frames).toEqual([frame]);
  });

  it('closes only the connections of a revoked token, or all of a removed user', () => {
    const hub = new Hub();
    const phone = fakeConnection();
    const laptop = fakeConnection();
    const other = fakeConnection();
    hub.add('alice', 'phone-token', phone.connection);
    hub.add('alice', 'laptop-token', laptop.connection);
    hub.add('bob', 'bob-token', other.connection);

    hub.closeToken('phone-token');
    expect([phone.closes, laptop.closes, other.closes]).toEqual([[CLOSE_UNAUTHORIZED], [], []]);
    hub.closeUser('alice', 'Team Chat isn’t available to you');
    expect([phone.closes, laptop.closes, other.closes]).toEqual([[CLOSE_UNAUTHORIZED], [CLOSE_FORBIDDEN], []]);
    // Closed connections get nothing more, before their sockets' close handlers have run.
    expect(hub.publish(['alice', 'bob'], frame)).toBe(1);
    expect([phone.frames, laptop.frames, other.frames]).toEqual([[], [], [frame]]);
    expect([hub.isConnected('alice'), hub.connectedUsers()]).toEqual([false, ['bob']]);
  });

  it('closes a user’s oldest stream when a new one passes the cap, and sends it nothing more', () => {
    const hub = new Hub();
    const streams = Array.from({ length: MAX_STREAMS_PER_USER + 1 }, fakeConnection);
    const removers = streams.map((stream, n) => hub.add('alice', `t${n}`, stream.connection));
    const bob = fakeConnection();
    hub.add('bob', 'b1', bob.connection);

    expect(hub.publish(['alice', 'bob'], frame)).toBe(MAX_STREAMS_PER_USER + 1);
    expect([streams[0]!.closes, streams[0]!.frames]).toEqual([[CLOSE_TOO_MANY], []]);
    expect(streams.slice(1).map((s) => [s.closes.length, s.frames.length])).toEqual(Array(MAX_STREAMS_PER_USER).fill([0, 1]));
    // The closed socket's own close handler unregisters it later; that must not touch the others.
    removers[0]!();
    expect(hub.connectionCount()).toBe(MAX_STREAMS_PER_USER + 1);
  });
});
