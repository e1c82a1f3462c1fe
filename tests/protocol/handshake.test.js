'use strict';
// Handshake, sid, query and auth, path and the choice of transports.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startClient, is, killAll } = require('./harness');

after(killAll);

test('connect line carries the Socket.IO id, not the Engine.IO session id', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  const conn = await server.next((l) => l.ev === 'connection');
  const line = await client.next(is('connect'));
  assert.equal(line.sid, conn.id);
  assert.notEqual(line.sid, conn.eioSid);
  assert.equal(conn.transport, 'websocket');
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('query parameters and auth arrive intact, with characters that need encoding', async () => {
  const server = await startServer();
  const value = 'a b&c=d+e/é?%';
  const client = startClient(`${server.url}/?fromUrl=1`, [
    '--query', `user_id=${value}`, '--query', 'empty=', '--query', 'eq=x=y', '--auth', '{"token":"s3cret","n":2}',
  ]);
  const conn = await server.next((l) => l.ev === 'connection');
  assert.equal(conn.query.user_id, value);
  assert.equal(conn.query.empty, '');
  assert.equal(conn.query.eq, 'x=y');
  assert.equal(conn.query.fromUrl, '1');
  assert.deepEqual(conn.auth, { token: 's3cret', n: 2 });
  await client.next(is('connect'));
  client.send({ close: true });
  await client.exited;
  assert.doesNotMatch(client.stderr, /s3cret/, 'auth must never be logged');
});

test('a custom Engine.IO path is used for every request', async () => {
  const server = await startServer(['--path=/custom/io/']);
  const client = startClient(server.url, ['--path', '/custom/io']);
  await client.next(is('connect'));
  const wrong = startClient(server.url, ['--no-reconnect', '--timeout', '3000']);
  const err = await wrong.next(is('connect_error'));
  assert.equal(typeof err.data.message, 'string');
  client.send({ close: true });
  wrong.send({ close: true });
});

test('polling first upgrades to WebSocket with the probe; events flow across the switch', async () => {
  const server = await startServer();
  const client = startClient(server.url, ['--transports', 'polling,websocket']);
  const conn = await server.next((l) => l.ev === 'connection');
  assert.equal(conn.transport, 'polling');
  await client.next(is('connect'));
  await server.next((l) => l.ev === 'upgrade' && l.transport === 'websocket');
  client.send({ emit: 'whoami' });
  const who = await client.next(is('event', { name: 'whoami' }));
  assert.equal(who.args[0].transport, 'websocket');
  assert.equal(who.args[0].query.user_id, undefined);
  client.send({ emit: 'echo', args: ['after upgrade'] });
  const echo = await client.next(is('event', { name: 'echo' }));
  assert.deepEqual(echo.args, ['after upgrade']);
  client.send({ close: true });
});

test('events sent before the connect acknowledgement are held and delivered after connect', async () => {
  const server = await startServer(['--early']);
  const client = startClient(server.url);
  const connect = await client.next(is('connect'));
  const early = await client.next(is('event', { name: 'early' }));
  assert.deepEqual(early.args, [{ before: 'ack' }]);
  assert.ok(client.lines.indexOf(connect) < client.lines.indexOf(early));
  client.send({ close: true });
});

test('a server whose certificate does not verify is refused on both transports', async (t) => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { spawnSync } = require('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sio-tls-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
    '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { encoding: 'utf8' });
  if (made.status !== 0) {
    t.skip('openssl is not available to make a self-signed certificate');
    return;
  }
  const server = await startServer([`--tls-key=${key}`, `--tls-cert=${cert}`]);
  const url = `https://127.0.0.1:${server.port}`;
  for (const transports of ['websocket', 'polling']) {
    const client = startClient(url, ['--transports', transports, '--no-reconnect', '--timeout', '10000']);
    const err = await client.next(is('connect_error'));
    assert.notEqual(err.data.message, 'timeout');
    assert.equal(client.all(is('connect')).length, 0);
    assert.equal(server.all((l) => l.ev === 'connection').length, 0);
    client.send({ close: true });
    assert.equal((await client.exited).code, 0);
  }
});
