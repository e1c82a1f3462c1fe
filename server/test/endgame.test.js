'use strict';
// The end of a game: a finished room keeps its awards for the grace period, so a player whose
// connection dropped as the host pressed the last Continue still reaches the same podium.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

// Host h and players a, b through a one-question game up to its result; every player votes.
async function toLastResult(keep, server, options = {}) {
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a', options.a));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('startBattle');
  const q = await host.next('question');
  for (const [p, to] of [[host, 'a'], [a, 'b'], [b, 'a']]) {
    const votedTo = q.type === 3 ? q.players[to === 'a' ? 0 : 1] : to;
    p.emit('answer', { queNo: String(q.queNo), votedTo, location: q.type === 3 ? { x: 1, y: 2 } : null });
  }
  for (const p of [host, a, b]) await p.next('result');
  return { host, a, b, pin };
}

const ARGS = ['--min-players', '3', '--questions', '1', '--time-limit', '60000'];

test('a player away at the last Continue rejoins within the grace period and gets the same awards', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer([...ARGS, '--grace', '60000']));
  const { host, a, b } = await toLastResult(keep, server);

  a.close(); // gone just before the host moves on
  assert.equal(await host.next('playerDisconnected'), 'a');
  host.emit('changeQuestion');
  const awards = await host.next('battleComplete');
  assert.ok(awards.length >= 1);
  assert.deepEqual(await b.next('battleComplete'), awards);

  const back = keep(await connectPlayer(server, 'a'));
  back.emit('rejoinBattle');
  assert.deepEqual(await back.next('battleComplete'), awards, 'the same podium');
  // Typing the PIN again after an app restart lands on the same podium too.
  const pinAgain = keep(await connectPlayer(server, 'b'));
  pinAgain.emit('rejoinBattle');
  assert.deepEqual(await pinAgain.next('battleComplete'), awards);
  assert.ok(server.logHas(/battleComplete \(to 2 of 3 here;/), 'the log says who it reached');
  for (const p of [host, b]) assert.equal(p.unread('playerLeft').length, 0, 'nobody is told anyone left');
});

test('the finished room survives a restart within the grace period, and closes when it ends', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer([...ARGS, '--grace', '3000']));
  const { host } = await toLastResult(keep, server);
  host.emit('changeQuestion');
  const awards = await host.next('battleComplete');

  await server.restart();
  const back = keep(await connectPlayer(server, 'a'));
  back.emit('rejoinBattle');
  assert.deepEqual(await back.next('battleComplete'), awards, 'kept through the restart');

  // After the grace period the room is gone: a rejoin gets 404 as before.
  const late = keep(await connectPlayer(server, 'b'));
  const until = Date.now() + 30000;
  let code = null;
  while (code === null && Date.now() < until) {
    late.emit('rejoinBattle');
    const e = await late.nextOf(['battleComplete', 'errorPacket']);
    if (e.event === 'errorPacket') code = e.arg.code;
    else await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(code, 404);
  assert.ok(server.logHas(/closed: game over and its grace period ended/));
});

test('from the podium the host starts a new room without ending anyone else\'s', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer([...ARGS, '--grace', '60000']));
  const { host, a, b } = await toLastResult(keep, server);
  host.emit('changeQuestion');
  const awards = await a.next('battleComplete');
  await b.next('battleComplete');

  const pin2 = await createRoom(host);
  assert.match(pin2, /^[A-Z0-9]{6}$/);
  a.emit('rejoinBattle');
  assert.deepEqual(await a.next('battleComplete'), awards, 'a keeps the podium');
  assert.equal(a.unread('playerLeft').length, 0);
  // The players of the finished game can join the host's new room.
  assert.equal((await joinRoom(b, pin2)).count, 2);
});
