'use strict';
// The room outlives its host: the wait for a dropped host, the hand-over, the old host's
// return, a restart in the middle; and the host removing a player from the lobby.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

function dropTransport(player) {
  player.socket.io.engine.close();
}

// A room of host h and players a, b (seated in that order) whose game has asked question 1.
async function runningRoom(keep, args, { hostReconnects = false } = {}) {
  const server = keep(await startServer(['--min-players', '3', '--time-limit', '60000', '--questions', '3', ...args]));
  const host = keep(await connectPlayer(server, 'h', { reconnect: hostReconnects }));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const b = keep(await connectPlayer(server, 'b', { reconnect: true }));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('startBattle');
  const q = await a.next('question');
  await b.next('question');
  await host.next('question');
  return { server, host, a, b, pin, q };
}

const voteFor = (q, pick) => ({ queNo: String(q.queNo), votedTo: q.type === 3 ? q.players[0] : pick, location: q.type === 3 ? { x: 1, y: 2 } : null });

test('a host away for the host wait hands over to the longest seated player, who moves the game on', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const { host, a, b, q } = await runningRoom(keep, ['--host-wait', '300']);
  for (const p of [a, b]) p.emit('answer', voteFor(q, 'h'));
  host.emit('answer', voteFor(q, 'a'));
  await a.next('result');
  await b.next('result');

  host.close();
  assert.equal(await a.next('playerDisconnected'), 'h');
  assert.deepEqual(await a.next('hostChanged'), { owner: 'a' }, 'a sat down before b');
  assert.deepEqual(await b.next('hostChanged'), { owner: 'a' });

  b.emit('changeQuestion'); // not the host: ignored
  await b.sync();
  assert.equal(b.unread('question').length, 0);
  a.emit('changeQuestion');
  assert.equal((await b.next('question')).queNo, 2);
  assert.equal((await a.next('question')).queNo, 2);
});

test('the old host comes back as a player: the new host named, its Continue refused', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const { server, host, a, b, q } = await runningRoom(keep, ['--host-wait', '300']);
  for (const p of [host, a, b]) p.emit('answer', voteFor(q, 'b'));
  await a.next('result');

  host.close();
  await a.next('hostChanged');
  const old = keep(await connectPlayer(server, 'h'));
  old.emit('rejoinBattle');
  const back = await old.next('reconnectionData');
  assert.equal(back.host, 'a');
  assert.equal(back.isResultShown, true);
  assert.equal(await a.next('playerReconnected'), 'h');
  assert.equal(await b.next('playerReconnected'), 'h');

  old.emit('changeQuestion');
  await old.sync();
  assert.equal(a.unread('question').length, 0, 'the old host no longer moves the game on');
  await server.waitLog(/only the host moves on/);
  a.emit('changeQuestion');
  assert.equal((await old.next('question')).queNo, 2);
});

test('a host back within the wait keeps the role, and the others hear it is back', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const { host, a, b } = await runningRoom(keep, ['--host-wait', '3000'], { hostReconnects: true });
  dropTransport(host);
  assert.equal(await a.next('playerDisconnected'), 'h');
  assert.equal((await host.next('reconnectionData')).host, 'h');
  assert.equal(await a.next('playerReconnected'), 'h');
  assert.equal(await b.next('playerReconnected'), 'h');
  // Past the wait nothing moves: the timer went with the return.
  await new Promise((r) => setTimeout(r, 3500));
  await a.sync();
  assert.equal(a.unread('hostChanged').length, 0);
});

test('in the lobby a dropped host is handed over; one who leaves on purpose still closes the room', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--host-wait', '300']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  assert.equal((await joinRoom(a, pin)).owner, 'h', 'joinBattle names the host');
  await joinRoom(b, pin);

  host.close();
  assert.deepEqual(await b.next('hostChanged'), { owner: 'a' });
  assert.equal((await a.sync()).owner, 'a', 'rejoinLobby names the new host');
  b.emit('startBattle');
  await b.sync();
  assert.equal(b.unread('startBattle').length, 0, 'only the new host starts');

  // The new host leaves on purpose: the room closes as it always did.
  a.emit('leaveBattle');
  assert.deepEqual(await b.next('playerLeft'), { leftUser: 'a', isOwner: true });
  b.emit('rejoinBattle');
  assert.equal((await b.next('errorPacket')).code, 404);
});

test('with nobody connected the role waits for the first player back', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--host-wait', '200']));
  const host = keep(await connectPlayer(server, 'h'));
  let a = keep(await connectPlayer(server, 'a'));
  let b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  b.close();
  a.close();
  await new Promise((r) => setTimeout(r, 100));
  host.close();
  await new Promise((r) => setTimeout(r, 500)); // the wait runs out with nobody here
  await server.waitLog(/nobody here to take over/);

  b = keep(await connectPlayer(server, 'b'));
  b.emit('rejoinBattle');
  assert.deepEqual(await b.next('hostChanged'), { owner: 'b' }, 'the first back, though seated after a');
  assert.equal((await b.next('rejoinLobby')).owner, 'b');
  a = keep(await connectPlayer(server, 'a'));
  a.emit('rejoinBattle');
  assert.equal((await a.next('rejoinLobby')).owner, 'b');
});

test('a hand-over survives a restart, and a restart starts the wait for a host not yet back', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  // Long enough for a reconnection after a restart to beat it on a slow machine.
  const { server, host, a, b } = await runningRoom(keep, ['--host-wait', '1500']);
  host.close();
  assert.deepEqual(await b.next('hostChanged'), { owner: 'a' });

  await server.restart();
  // The journal holds the hand-over: after the restart a is still the host.
  const back = await b.next('reconnectionData', { timeout: 30000 });
  assert.equal(back.host, 'a');
  assert.equal((await a.next('reconnectionData', { timeout: 30000 })).host, 'a');

  // Now a is away across a restart: the wait starts at the restart and b takes over.
  a.close();
  await server.restart();
  assert.equal((await b.next('reconnectionData', { timeout: 30000 })).host, 'a');
  assert.equal(await b.next('playerDisconnected', { where: (id) => id === 'a' }), 'a', 'b hears the host is not back');
  assert.deepEqual(await b.next('hostChanged', { timeout: 30000 }), { owner: 'b' });
  await server.restart();
  assert.equal((await b.next('reconnectionData', { timeout: 30000 })).host, 'b');
});

test('an older client that does not take "hostChanged" is passed over; with only such clients the room closes as before', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--host-wait', '200', '--grace', '1500']));
  const host = keep(await connectPlayer(server, 'h'));
  const old = keep(await connectPlayer(server, 'old', { features: [] }));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(old, pin);
  await joinRoom(b, pin);
  host.close();
  assert.deepEqual(await old.next('hostChanged'), { owner: 'b' }, 'b, though old sat down first');

  // A room of older clients only: nobody takes over, and the host's grace closes the room.
  const host2 = keep(await connectPlayer(server, 'h2'));
  const old2 = keep(await connectPlayer(server, 'old2', { features: [] }));
  const pin2 = await createRoom(host2);
  await joinRoom(old2, pin2);
  host2.close();
  assert.deepEqual(await old2.next('playerLeft', { timeout: 10000 }), { leftUser: 'h2', isOwner: true });
  assert.equal(old2.unread('hostChanged').length, 0);
});

test('the host removes a player from the lobby, who cannot come back', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);

  // Refused: each is logged and changes nothing.
  const refused = [
    [a, { userId: 'b' }, /only the host removes players/],
    [host, { userId: 'h' }, /the host cannot remove itself/],
    [host, { userId: 'nobody' }, /userId is not in the room/],
    [host, { userId: 7 }, /userId is not text/],
    [host, null, /userId is not text/],
    [host, 'b', /userId is not text/],
  ];
  for (const [who, payload, why] of refused) {
    who.emit('kickPlayer', payload);
    await server.waitLog(why);
  }
  assert.equal(b.unread('errorPacket').length + a.unread('playerLeft').length, 0);

  host.emit('kickPlayer', { userId: 'b' });
  const err = await b.next('errorPacket');
  assert.equal(err.code, 423);
  assert.equal(typeof err.message, 'string');
  assert.deepEqual(await a.next('playerLeft'), { leftUser: 'b', isOwner: false });
  assert.deepEqual(await host.next('playerLeft'), { leftUser: 'b', isOwner: false });
  assert.equal((await a.sync()).count, 2);

  // The same player id, by rejoin or join, is refused with the same code (each error packet
  // ends that connection, so each try is a new one).
  a.takeAll('onPlayerJoined');
  const rejoin = keep(await connectPlayer(server, 'b'));
  rejoin.emit('rejoinBattle');
  assert.equal((await rejoin.next('errorPacket')).code, 423);
  const join = keep(await connectPlayer(server, 'b'));
  join.emit('joinBattle', { name: 'B again', profile: '', room_code: pin.toLowerCase(), lang: 'en' });
  assert.equal((await join.next('errorPacket')).code, 423);
  await a.sync();
  assert.equal(a.unread('onPlayerJoined').length, 0);
});

test('removal is for the lobby only, and survives a restart', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--time-limit', '60000']));
  const host = keep(await connectPlayer(server, 'h', { reconnect: true }));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('kickPlayer', { userId: 'b' });
  assert.equal((await b.next('errorPacket')).code, 423);

  await server.restart();
  await host.next('rejoinLobby', { timeout: 30000 });
  await a.next('rejoinLobby', { timeout: 30000 });
  const again = keep(await connectPlayer(server, 'b'));
  again.emit('joinBattle', { name: 'B', profile: '', room_code: pin, lang: 'en' });
  assert.equal((await again.next('errorPacket')).code, 423, 'the removal came through the restart');

  host.emit('startBattle');
  await a.next('question');
  host.emit('kickPlayer', { userId: 'a' });
  await server.waitLog(/only in the lobby/);
  await a.sync();
  assert.equal(a.unread('errorPacket').length, 0);
});
