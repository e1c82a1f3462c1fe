'use strict';
// Heartbeat: server pings answered at once, and the dead-link deadline of pingInterval +
// pingTimeout, which only the OPEN and pings move.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startClient, is, sleep, killAll } = require('./harness');

after(killAll);

// Short pings; where the session must stay up the timeout is generous, because a busy 2-core
// machine can hold a pong back longer than 200 ms and the server would rightly give up.
const PING = ['--ping-interval=300', '--ping-timeout=200'];
const STEADY = ['--ping-interval=300', '--ping-timeout=1500'];
const FAST_RETRY = ['--delay', '100', '--delay-max', '200', '--randomization', '0'];

test('pings are answered over many intervals and the session stays up', async () => {
  const server = await startServer(STEADY);
  const client = startClient(server.url);
  const conn = await server.next((l) => l.ev === 'connection');
  await client.next(is('connect'));
  // Four pongs means at least three full intervals went by on one session.
  await server.next((l) => l.ev === 'pong' && l.id === conn.id && l.count >= 4);
  assert.equal(server.all((l) => l.ev === 'disconnect').length, 0);
  assert.equal(client.all(is('disconnect')).length, 0);
  client.send({ emit: 'echo', args: [1] });
  await client.next(is('event', { name: 'echo' }));
  client.send({ close: true });
});

test('pings keep a polling session alive too', async () => {
  const server = await startServer([...STEADY, '--transports=polling']);
  const client = startClient(server.url, ['--transports', 'polling']);
  const conn = await server.next((l) => l.ev === 'connection');
  assert.equal(conn.transport, 'polling');
  await client.next(is('connect'));
  await server.next((l) => l.ev === 'pong' && l.id === conn.id && l.count >= 4);
  assert.equal(client.all(is('disconnect')).length, 0);
  client.send({ close: true });
});

test('a paused server is declared dead by ping timeout, though we keep sending; then we reconnect', async () => {
  const server = await startServer(PING);
  const client = startClient(server.url, [...FAST_RETRY, '--timeout', '1000']);
  await client.next(is('connect'));
  await server.next((l) => l.ev === 'pong');
  server.pause();
  const pausedAt = Date.now();
  // Outgoing traffic must not keep a dead link alive.
  const chatter = setInterval(() => client.send({ emit: 'echo', args: ['while paused'] }), 100);
  try {
    const line = await client.next(is('disconnect'));
    assert.equal(line.reason, 'ping timeout');
    assert.ok(Date.now() - pausedAt >= 300, 'not before a whole interval passed');
  } finally {
    clearInterval(chatter);
  }
  // While paused, attempts cannot open: each ends with the attempt time-out.
  const err = await client.next(is('connect_error'));
  assert.equal(err.data.message, 'timeout');
  server.resume();
  await client.next(is('reconnect'));
  const again = await client.next(is('connect'));
  assert.ok(again.sid);
  client.send({ close: true });
});

test('traffic from the server without pings does not keep the link alive', async () => {
  const server = await startServer(PING);
  const client = startClient(server.url, ['--no-reconnect']);
  await client.next(is('connect'));
  client.send({ emit: 'stopPings' });
  await client.next(is('event', { name: 'tick' }));
  const line = await client.next(is('disconnect'));
  assert.equal(line.reason, 'ping timeout');
  // Ticks kept coming every 50 ms right up to the end.
  assert.ok(client.all(is('event', { name: 'tick' })).length >= 5);
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('a killed server is a transport close; the client comes back when the server does', async () => {
  const server = await startServer(STEADY);
  const client = startClient(server.url, [...FAST_RETRY, '--query', 'user_id=p_1']);
  const first = await client.next(is('connect'));
  await server.kill();
  const line = await client.next(is('disconnect'));
  assert.equal(line.reason, 'transport close');
  await client.next(is('reconnect_attempt'));
  await client.next(is('connect_error'));
  await sleep(300);
  const revived = await startServer(STEADY, { port: server.port });
  const conn = await revived.next((l) => l.ev === 'connection');
  assert.equal(conn.query.user_id, 'p_1');
  await client.next(is('reconnect'));
  const second = await client.next(is('connect'));
  assert.notEqual(second.sid, first.sid);
  client.send({ close: true });
});
