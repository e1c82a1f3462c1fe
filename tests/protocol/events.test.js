'use strict';
// Events both ways with every argument shape, acknowledgements both ways, the server's type-4
// error objects, the maxPayload limit, and malformed packets from the server.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startClient, is, sleep, killAll } = require('./harness');

after(killAll);

const ARG_SHAPES = [
  ['no argument', []],
  ['bare string', ['ABC123']],
  ['bare number', [3]],
  ['array', [[1, 2, 3]]],
  ['object', [{ a: 1, nested: { b: [true, null] } }]],
  ['several', [1, 'two', { x: 3 }]],
  ['unicode', ['ÆØÅ 👋 "quoted" \\ \u2028']],
];

for (const transports of ['websocket', 'polling']) {
  test(`client to server and back, every argument shape (${transports})`, async () => {
    const server = await startServer();
    const client = startClient(server.url, ['--transports', transports]);
    await client.next(is('connect'));
    for (const [, args] of ARG_SHAPES) {
      client.send({ emit: 'echo', args });
      const got = await server.next((l) => l.ev === 'event' && l.name === 'echo');
      assert.deepEqual(got.args, args);
      const back = await client.next(is('event', { name: 'echo' }));
      assert.deepEqual(back.args, args);
      assert.equal('ack' in back, false);
    }
    client.send({ close: true });
  });
}

test('server to client: bare string, number, array, object, no argument, several', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  await client.next(is('connect'));
  client.send({ emit: 'bare' });
  const expected = [['s', ['ABC123']], ['n', [3]], ['a', [[1, 2, 3]]], ['o', [{ a: 1 }]], ['none', []],
    ['multi', [1, 'two', { x: 3 }]]];
  for (const [name, args] of expected) {
    const line = await client.next(is('event', { name }));
    assert.deepEqual(line.args, args, name);
  }
  client.send({ close: true });
});

test('acknowledgements: ours with any id (0 included), and the server\'s answered once', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  await client.next(is('connect'));
  client.send({ emit: 'echo', args: [{ q: 1 }], ack: 0 });
  client.send({ emit: 'echo', args: [], ack: -7 });
  const a0 = await client.next((l) => l.type === 'ack' && l.id === 0);
  assert.deepEqual(a0.args, [{ q: 1 }]);
  const a7 = client.lines.find((l) => l.type === 'ack' && l.id === -7) || await client.next((l) => l.type === 'ack' && l.id === -7);
  assert.deepEqual(a7.args, []);

  client.send({ emit: 'askAck', args: ['question', 2] });
  const ask = await client.next(is('event', { name: 'needAck' }));
  assert.deepEqual(ask.args, ['question', 2]);
  assert.equal(typeof ask.ack, 'number');
  client.send({ reply: ask.ack, args: ['answer', { ok: true }] });
  const reply = await server.next((l) => l.ev === 'ackReply');
  assert.equal(reply.error, null);
  assert.deepEqual(reply.args, ['answer', { ok: true }]);
  client.send({ reply: ask.ack, args: [] });
  const again = await client.next(is('error'));
  assert.match(again.message, /no pending acknowledgement/);
  client.send({ close: true });
});

test('a type-4 error object on a connected socket is decoded whole and the socket stays up', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  await client.next(is('connect'));
  client.send({ emit: 'error404' });
  const wire = await server.next((l) => l.ev === 'wire');
  assert.equal(wire.data, '4{"code":404,"message":"Room not found"}'); // "44{...}" with the Engine.IO digit
  const err = await client.next(is('connect_error'));
  assert.deepEqual(err.data, { code: 404, message: 'Room not found' });
  client.send({ emit: 'echo', args: ['still here'] });
  assert.deepEqual((await client.next(is('event', { name: 'echo' }))).args, ['still here']);
  assert.equal(client.all(is('disconnect')).length, 0);
  client.send({ close: true });
});

for (const transports of ['websocket', 'polling']) {
  test(`a message over maxPayload is refused, not sent, and the session goes on (${transports})`, async () => {
    const server = await startServer(['--max-buffer=1000']);
    const client = startClient(server.url, ['--transports', transports]);
    await client.next(is('connect'));
    client.send({ emit: 'echo', args: ['x'.repeat(2000)] });
    const err = await client.next(is('error'));
    assert.match(err.message, /over the server's limit of 1000 bytes/);
    // Just under the limit still goes: 4 + 2 + ["echo","…"] framing is 13 bytes.
    client.send({ emit: 'echo', args: ['y'.repeat(1000 - 13)] });
    const back = await client.next(is('event', { name: 'echo' }));
    assert.equal(back.args[0].length, 987);
    await sleep(300);
    assert.equal(client.all(is('disconnect')).length, 0);
    assert.equal(server.all((l) => l.ev === 'event' && l.name === 'echo').length, 1);
    client.send({ close: true });
  });
}

const MALFORMED = [
  // [what, how the server sends it, expected disconnect reason]
  ['EVENT data that is not an array', { emit: 'raw', args: ['2{"not":"array"}'] }, 'parse error'],
  ['EVENT without a name', { emit: 'raw', args: ['2[]'] }, 'parse error'],
  ['EVENT with a reserved name', { emit: 'raw', args: ['2["connect"]'] }, 'parse error'],
  ['truncated JSON', { emit: 'raw', args: ['2["half",'] }, 'parse error'],
  ['unknown Socket.IO type', { emit: 'raw', args: ['9["x"]'] }, 'parse error'],
  ['garbage Engine.IO frame', { emit: 'rawFrame', args: ['xyz'] }, 'transport error'],
  ['empty Engine.IO frame', { emit: 'rawFrame', args: [''] }, 'transport error'],
];

test('malformed packets are never delivered: the session ends and reconnects', async () => {
  const server = await startServer();
  const client = startClient(server.url, ['--delay', '100', '--delay-max', '100', '--randomization', '0']);
  await client.next(is('connect'));
  for (const [what, command, reason] of MALFORMED) {
    client.send(command);
    const line = await client.next(is('disconnect'), { what: `disconnect after ${what}` });
    assert.equal(line.reason, reason, what);
    await client.next(is('connect'), { what: `reconnection after ${what}` });
  }
  assert.equal(client.all((l) => l.type === 'event').length, 0);
  client.send({ close: true });
});

test('a packet for another namespace is dropped without ending the session', async () => {
  const server = await startServer();
  const client = startClient(server.url);
  await client.next(is('connect'));
  client.send({ emit: 'raw', args: ['2/other,["elsewhere"]'] });
  client.send({ emit: 'echo', args: ['after'] });
  const line = await client.next(is('event'));
  assert.equal(line.name, 'echo');
  assert.equal(client.all(is('disconnect')).length, 0);
  client.send({ close: true });
});
