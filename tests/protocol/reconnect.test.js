'use strict';
// Reconnection: fresh sessions with the query and auth kept, attempts and their numbering,
// what stops reconnection (server DISCONNECT, CONNECT_ERROR, our own disconnect), time-outs.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startClient, is, sleep, killAll } = require('./harness');

after(killAll);

const FAST_RETRY = ['--delay', '100', '--delay-max', '200', '--randomization', '0'];

test('a lost transport reconnects with a new sid, new Engine.IO session, same query and auth', async () => {
  const server = await startServer();
  const client = startClient(server.url, [...FAST_RETRY, '--query', 'user_id=abc_1', '--auth', '{"k":"v"}']);
  const c1 = await server.next((l) => l.ev === 'connection');
  const first = await client.next(is('connect'));
  for (let round = 0; round < 2; round++) {
    client.send({ emit: 'drop' });
    assert.equal((await client.next(is('disconnect'))).reason, 'transport close');
    // The count starts again at 1 after every successful reconnection.
    assert.equal((await client.next(is('reconnect_attempt'))).attempt, 1);
    assert.equal((await client.next(is('reconnect'))).attempt, 1);
    const again = await client.next(is('connect'));
    const c2 = await server.next((l) => l.ev === 'connection');
    assert.equal(again.sid, c2.id);
    assert.notEqual(c2.id, first.sid);
    assert.notEqual(c2.eioSid, c1.eioSid);
    assert.equal(c2.query.user_id, 'abc_1');
    assert.deepEqual(c2.auth, { k: 'v' });
  }
  client.send({ close: true });
});

test('no reconnection after the server disconnects the socket (41)', async () => {
  const server = await startServer();
  const client = startClient(server.url, FAST_RETRY);
  await client.next(is('connect'));
  client.send({ emit: 'bye' });
  assert.equal((await client.next(is('disconnect'))).reason, 'io server disconnect');
  await sleep(1000);
  assert.deepEqual(client.pending(), []);
  assert.equal(server.all((l) => l.ev === 'connection').length, 1);
  // An explicit connect starts again.
  client.send({ connect: true });
  await client.next(is('connect'));
  client.send({ close: true });
});

test('our own disconnect sends DISCONNECT, does not reconnect, and connect starts again', async () => {
  const server = await startServer();
  const client = startClient(server.url, FAST_RETRY);
  const conn = await server.next((l) => l.ev === 'connection');
  await client.next(is('connect'));
  client.send({ disconnect: true });
  assert.equal((await client.next(is('disconnect'))).reason, 'io client disconnect');
  const gone = await server.next((l) => l.ev === 'disconnect' && l.id === conn.id);
  assert.equal(gone.reason, 'client namespace disconnect');
  await sleep(800);
  assert.deepEqual(client.pending(), []);
  client.send({ connect: true });
  await client.next(is('connect'));
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('--attempts N gives N attempts, one reconnect_failed, then nothing', async () => {
  const server = await startServer();
  const client = startClient(server.url, [...FAST_RETRY, '--attempts', '2']);
  await client.next(is('connect'));
  await server.kill();
  await client.next(is('disconnect'));
  assert.equal((await client.next(is('reconnect_attempt'))).attempt, 1);
  await client.next(is('connect_error'));
  assert.equal((await client.next(is('reconnect_attempt'))).attempt, 2);
  await client.next(is('connect_error'));
  await client.next(is('reconnect_failed'));
  await sleep(1000);
  assert.deepEqual(client.pending(), []);
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('disconnect while a retry is pending cancels it', async () => {
  const server = await startServer();
  const client = startClient(server.url, ['--delay', '600', '--delay-max', '600', '--randomization', '0']);
  await client.next(is('connect'));
  await server.kill();
  await client.next(is('disconnect'));
  client.send({ disconnect: true });
  await sleep(1200);
  assert.deepEqual(client.pending(), []);
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('backoff doubles from --delay up to --delay-max', async () => {
  // Nothing listens on this port: every attempt fails at once, so the gaps are the delays.
  const server = await startServer();
  await server.kill();
  const client = startClient(server.url, ['--delay', '200', '--delay-max', '800', '--randomization', '0', '--attempts', '4']);
  const stamps = [];
  for (let n = 1; n <= 4; n++) {
    await client.next(is('reconnect_attempt', { attempt: n }));
    stamps.push(Date.now());
  }
  await client.next(is('reconnect_failed'));
  const gaps = stamps.slice(1).map((t, i) => t - stamps[i]);
  // 400, 800, 800 ms. Lower bounds only, less the 5% a coarse Qt timer may fire early: a busy
  // machine stretches gaps, never shortens them. The formula itself is unit-tested.
  assert.ok(gaps[0] >= 380 && gaps[1] >= 760 && gaps[2] >= 760, `gaps ${gaps}`);
  client.send({ close: true });
});

test('an attempt that gets no answer ends with connect_error "timeout", then the usual retry', async () => {
  const server = await startServer();
  server.pause();
  const client = startClient(server.url, [...FAST_RETRY, '--timeout', '500']);
  const err = await client.next(is('connect_error'));
  assert.deepEqual(err.data, { message: 'timeout' });
  await client.next(is('reconnect_attempt'));
  server.resume();
  await client.next(is('connect'));
  client.send({ close: true });
});

test('CONNECT_ERROR from a middleware: whole object reported, no reconnection until asked', async () => {
  const server = await startServer(['--refuse']);
  const client = startClient(server.url, FAST_RETRY);
  const err = await client.next(is('connect_error'));
  assert.deepEqual(err.data, { message: 'not allowed', data: { reason: 'refused by test server' } });
  await sleep(800);
  assert.deepEqual(client.pending(), []);
  client.send({ connect: true });
  await client.next(is('connect_error'));
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});
