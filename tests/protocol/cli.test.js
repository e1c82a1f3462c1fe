'use strict';
// sio-cat's own contract: input errors, exits, usage.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const { startServer, startClient, is, sleep, killAll } = require('./harness');

after(killAll);

test('each bad input line gives exactly one error line; blank lines are ignored', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  await client.next(is('connect'));
  const bad = [
    'not json', '[1,2]', '"text"', '42', '{}', '{"unknown":1}', '{"emit":1}', '{"emit":"x","args":{}}',
    '{"emit":"x","ack":"1"}', '{"emit":"x","ack":1.5}', '{"reply":"1"}', '{"reply":999}', '{"connect":"yes"}',
    '{"disconnect":1}', '{"close":false}', '{"emit":"x","close":true}', '{"emit":"connect"}',
  ];
  for (const line of bad) client.send(line);
  client.send('');
  client.send('   ');
  client.send({ emit: 'echo', args: ['marker'] });
  await client.next(is('event', { name: 'echo' }));
  const errors = client.all(is('error'));
  assert.equal(errors.length, bad.length, JSON.stringify(errors));
  for (const e of errors) assert.equal(typeof e.message, 'string');
  // Output lines are JSON objects with "type" first.
  for (const l of client.lines) assert.equal(Object.keys(l)[0], 'type');
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('end of input closes and exits 0, in any state', async () => {
  const server = await startServer();
  // Connected.
  const a = startClient(server.url);
  await a.next(is('connect'));
  a.endInput();
  assert.equal((await a.exited).code, 0);
  // Retrying against nothing, with a retry pending.
  await server.kill();
  const b = startClient(server.url, ['--delay', '5000']);
  await b.next(is('connect_error'));
  const t0 = Date.now();
  b.endInput();
  assert.equal((await b.exited).code, 0);
  assert.ok(Date.now() - t0 < 4000);
});

test('close while an attempt hangs exits 0 quickly', async () => {
  const server = await startServer();
  server.pause();
  const c = startClient(server.url, ['--timeout', '60000']);
  await sleep(300);
  const t0 = Date.now();
  c.send({ close: true });
  assert.equal((await c.exited).code, 0);
  assert.ok(Date.now() - t0 < 4000);
  server.resume();
});

test('usage errors exit 2 with a message on standard error', () => {
  const cases = [
    [], ['not a url'], ['ftp://127.0.0.1/'], ['http://127.0.0.1:1', '--transports', 'carrier-pigeon'],
    ['http://127.0.0.1:1', '--auth', '[1]'], ['http://127.0.0.1:1', '--query', 'novalue'],
    ['http://127.0.0.1:1', '--attempts', '-1'], ['http://127.0.0.1:1', '--randomization', '2'],
    ['http://127.0.0.1:1', '--bogus'],
  ];
  for (const args of cases) {
    const r = spawnSync(process.env.SIOCAT, args, {
      input: '', encoding: 'utf8', timeout: 20000,
      env: { ...process.env, ASAN_OPTIONS: process.env.ASAN_OPTIONS || 'detect_leaks=0' },
    });
    assert.equal(r.status, 2, `${args.join(' ')}: ${r.stderr}`);
    assert.match(r.stderr, /sio-cat: /);
    assert.equal(r.stdout, '');
  }
});
