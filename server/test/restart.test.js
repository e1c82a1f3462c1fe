'use strict';
// A server killed mid-question comes back with the game as it was.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

test('a server killed mid-question restarts and both players rejoin the same question, votes kept', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--questions', '3', '--time-limit', '60000']));
  const host = keep(await connectPlayer(server, 'h', { reconnect: true }));
  const a = keep(await connectPlayer(server, 'a', { reconnect: true }));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  host.emit('startBattle');

  // First question answered by both, so a finished result is part of what must survive.
  let q = await host.next('question');
  await a.next('question');
  const vote = (to) => ({ queNo: String(q.queNo), votedTo: to, location: q.type === 3 ? { x: 3, y: 4 } : null });
  host.emit('answer', vote(q.type === 3 ? q.players[0] : 'a'));
  a.emit('answer', vote(q.type === 3 ? q.players[0] : 'a'));
  const firstResult = await host.next('result');
  await a.next('result');
  host.takeAll('votesCasted');
  a.takeAll('votesCasted');
  host.emit('changeQuestion');
  q = await a.next('question');
  await host.next('question');
  const hostVote = vote(q.type === 3 ? q.players[1] : 'a');
  host.emit('answer', hostVote);
  await a.next('votesCasted', { where: (v) => v.userId === 'h' }); // announced, so already on disk

  await server.restart(); // SIGKILL, then the same port and data folder
  assert.ok(server.logHas(/restored 1 room/));

  for (const p of [host, a]) {
    const back = await p.next('reconnectionData', { timeout: 30000 });
    assert.equal(back.isResultShown, false);
    assert.equal(back.host, 'h');
    assert.deepEqual(back.que, q, `${p.id}: same question, same start time`);
    assert.deepEqual(back.ans, [{ location: hostVote.location, votedTo: hostVote.votedTo, userId: 'h' }]);
  }
  assert.equal(host.unread('result').length, 0, 'one voter back is not everyone');

  a.emit('answer', vote(q.type === 3 ? q.players[1] : 'h'));
  const result = await host.next('result');
  assert.equal(result.totalVotes, 2);
  assert.ok(result.users.find((u) => u.votes.some((v) => v.userId === 'h')));

  // The rest of the game still knows the first question: it counts toward the awards.
  host.emit('changeQuestion');
  q = await host.next('question');
  host.emit('answer', vote('a'));
  a.emit('answer', vote(q.type === 3 ? q.players[0] : 'a'));
  await host.next('result');
  host.emit('changeQuestion');
  const awards = await a.next('battleComplete');
  assert.ok(awards.length >= 1);
  assert.ok(firstResult.totalVotes === 2);
});

test('a rejoin after a restart from a player with no seat gets 404; a lobby survives too', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h', { reconnect: true }));
  const stranger = keep(await connectPlayer(server, 's', { reconnect: true }));
  const pin = await createRoom(host);
  await server.restart();
  const lobby = await host.next('rejoinLobby', { timeout: 30000 });
  assert.deepEqual(Object.keys(lobby.users), ['h']);
  assert.equal((await stranger.next('errorPacket', { timeout: 30000 })).code, 404);
  const a = keep(await connectPlayer(server, 'a'));
  assert.equal((await joinRoom(a, pin)).count, 2);
});
