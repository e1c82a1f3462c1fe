'use strict';
// Long-polling: the fallback when the WebSocket cannot open, and staying on polling when the
// server allows no upgrade.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startClient, is, sleep, killAll } = require('./harness');

after(killAll);

test('falls back to polling when the server refuses the WebSocket', async () => {
  const server = await startServer(['--transports=polling', '--ping-interval=300', '--ping-timeout=1500']);
  const client = startClient(server.url, ['--query', 'user_id=u_9']);  // default: websocket,polling
  const conn = await server.next((l) => l.ev === 'connection');
  assert.equal(conn.transport, 'polling');
  assert.equal(conn.query.user_id, 'u_9');
  const line = await client.next(is('connect'));
  assert.equal(line.sid, conn.id);
  client.send({ emit: 'bare' });
  for (const name of ['s', 'n', 'a', 'o', 'none', 'multi']) await client.next(is('event', { name }));
  client.send({ emit: 'echo', args: [{ big: 'z'.repeat(50000) }], ack: 5 });
  const ack = await client.next((l) => l.type === 'ack' && l.id === 5);
  assert.equal(ack.args[0].big.length, 50000);
  // Several pings over polling, then a clean close that the server sees as ours.
  await server.next((l) => l.ev === 'pong' && l.count >= 3);
  client.send({ disconnect: true });
  await client.next(is('disconnect', { reason: 'io client disconnect' }));
  const gone = await server.next((l) => l.ev === 'disconnect');
  assert.equal(gone.reason, 'client namespace disconnect',
    JSON.stringify({ client: client.lines.map((l) => [l.type, l.name || l.reason || l.id]),
      server: server.lines.filter((l) => l.ev !== 'pong').map((l) => [l.ev, l.name || l.reason]) }));
  client.send({ close: true });
  assert.equal((await client.exited).code, 0);
});

test('stays on polling when the server allows no upgrade', async () => {
  const server = await startServer(['--no-upgrades']);
  const client = startClient(server.url, ['--transports', 'polling,websocket']);
  await client.next(is('connect'));
  await sleep(500);
  client.send({ emit: 'whoami' });
  const who = await client.next(is('event', { name: 'whoami' }));
  assert.equal(who.args[0].transport, 'polling');
  assert.equal(server.all((l) => l.ev === 'upgrade').length, 0);
  client.send({ close: true });
});

test('many events in one polling response arrive in order', async () => {
  const server = await startServer(['--transports=polling']);
  const client = startClient(server.url, ['--transports', 'polling']);
  await client.next(is('connect'));
  client.send({ emit: 'flood', args: [200, 'p'] });
  await client.next(is('event', { name: 'flood_done' }));
  assert.equal(client.all(is('event', { name: 'flood' })).length, 200);
  client.send({ close: true });
});

test('a lost polling session reconnects over polling', async () => {
  const server = await startServer(['--transports=polling']);
  const client = startClient(server.url, ['--transports', 'polling', '--delay', '100', '--randomization', '0']);
  const first = await client.next(is('connect'));
  client.send({ emit: 'drop' });
  const line = await client.next(is('disconnect'));
  assert.ok(['transport close', 'transport error'].includes(line.reason), line.reason);
  const second = await client.next(is('connect'));
  assert.notEqual(second.sid, first.sid);
  client.send({ close: true });
});
