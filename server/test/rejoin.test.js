'use strict';
// Transport loss, the grace period and "rejoinBattle", including the raw 404 error packet.

const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

// Drops the transport the way a lost network does; the client reconnects by itself.
function dropTransport(player) {
  player.socket.io.engine.close();
}

test('a dropped player rejoins the lobby and keeps the seat', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const pin = await createRoom(host);
  await joinRoom(a, pin);

  dropTransport(a);
  assert.equal(await host.next('playerDisconnected'), 'a');
  const lobby = await a.next('rejoinLobby'); // sent by the client after it reconnected
  assert.equal(lobby.count, 2);
  assert.deepEqual(Object.keys(lobby.users).sort(), ['a', 'h']);
  assert.equal(host.unread('playerLeft').length, 0);

  host.emit('startBattle'); // the seat still counts
  assert.equal((await a.next('startBattle')).count, 2);
});

test('a dropped player rejoins the running question with the votes so far', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '3', '--time-limit', '60000']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('startBattle');
  const q = await a.next('question');
  const hostVote = q.type === 3
    ? { queNo: '1', votedTo: q.players[0], location: { x: 5, y: 6 } }
    : { queNo: '1', votedTo: 'a', location: null };
  host.emit('answer', hostVote);
  await a.next('votesCasted');

  dropTransport(a);
  assert.equal(await b.next('playerDisconnected'), 'a');
  const back = await a.next('reconnectionData');
  assert.equal(back.isResultShown, false);
  assert.equal(back.host, 'h');
  assert.deepEqual(back.que, q, 'the same question, its time counted from the first start');
  assert.deepEqual(back.ans, [{ location: hostVote.location, votedTo: hostVote.votedTo, userId: 'h' }]);
  await a.sync();
  assert.equal(a.unread('question').length, 0, 'the rejoin is answered by reconnectionData alone');

  // The rejoined player votes as usual and the question completes.
  const vote = q.type === 3 ? { queNo: '1', votedTo: q.players[1], location: { x: 1, y: 1 } } : { queNo: '1', votedTo: 'h', location: null };
  a.emit('answer', vote);
  b.emit('answer', vote);
  const result = await host.next('result');
  assert.equal(result.totalVotes, 3);

  // After the result a rejoin says so, without the question.
  dropTransport(a);
  const after = await a.next('reconnectionData');
  assert.equal(after.isResultShown, true);
  assert.equal(after.que, undefined);
});

test('a player who stays away past the grace period leaves; a host who does closes the room', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--grace', '400']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);

  b.close();
  assert.equal(await host.next('playerDisconnected'), 'b');
  assert.deepEqual(await host.next('playerLeft'), { leftUser: 'b', isOwner: false });
  assert.deepEqual(await a.next('playerLeft'), { leftUser: 'b', isOwner: false });

  host.close();
  assert.equal(await a.next('playerDisconnected', { where: (id) => id === 'h' }), 'h');
  assert.deepEqual(await a.next('playerLeft'), { leftUser: 'h', isOwner: true });
  a.emit('rejoinBattle');
  assert.equal((await a.next('errorPacket')).code, 404);
});

test('a rejoin without a seat gets the type-4 error packet 44{"code":404,...} on the wire', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/socket.io/?EIO=4&transport=websocket&user_id=nobody_1`);
  t.after(() => ws.terminate());
  const frames = [];
  const waiters = [];
  ws.on('message', (data) => {
    const f = data.toString();
    if (f === '2') ws.send('3'); // heartbeat
    frames.push(f);
    waiters.splice(0).forEach((w) => w());
  });
  const frame = (pred) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no such frame; got ${JSON.stringify(frames)}`)), 15000);
    const look = () => {
      const f = frames.find(pred);
      if (f) { clearTimeout(timer); resolve(f); } else waiters.push(look);
    };
    look();
  });
  await frame((f) => f.startsWith('0{'));
  ws.send('40');
  await frame((f) => f.startsWith('40{'));
  assert.equal(await frame((f) => f.startsWith('42')), '42["connectData",3]');
  ws.send('42["rejoinBattle"]');
  const err = await frame((f) => f.startsWith('44'));
  assert.match(err, /^44\{"code":404,"message":"[^"]+"\}$/);
  keep(server);
});
