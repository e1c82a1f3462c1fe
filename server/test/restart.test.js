'use strict';
// A server killed mid-question comes back with the game as it was.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

test('a server killed mid-question restarts and the players rejoin the same question, votes kept', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '3', '--questions', '3', '--time-limit', '60000']));
  const host = keep(await connectPlayer(server, 'h', { reconnect: true }));
  const b = keep(await connectPlayer(server, 'b', { reconnect: true }));
  let a = keep(await connectPlayer(server, 'a')); // comes back by hand, later than the others
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('startBattle');
  const players = () => [host, a, b];

  let q;
  const vote = (to, at = { x: 3, y: 4 }) => ({ queNo: String(q.queNo), votedTo: to, location: q.type === 3 ? at : null });
  const pick = (i) => (q.type === 3 ? q.players[i] : ['a', 'h', 'b'][i]);
  const nextQuestion = async () => {
    for (const p of players()) { q = await p.next('question'); p.takeAll('votesCasted'); }
  };

  // First question answered by everyone, so a finished result is part of what must survive.
  await nextQuestion();
  for (const p of players()) p.emit('answer', vote(pick(0)));
  for (const p of players()) await p.next('result');
  host.emit('changeQuestion');
  await nextQuestion();
  const hostVote = vote(pick(1), { x: -12.5, y: 7 });
  host.emit('answer', hostVote);
  await b.next('votesCasted', { where: (v) => v.userId === 'h' }); // announced, so on disk

  await server.restart(); // SIGKILL, then the same port and data folder
  assert.ok(server.logHas(/restored 1 room/));
  const expectBack = (back, who, ans) => {
    assert.equal(back.isResultShown, false, who);
    assert.equal(back.host, 'h', who);
    assert.deepEqual(back.que, q, `${who}: same question, same start time`);
    assert.deepEqual(back.ans, ans, who);
  };
  const hostAns = { location: hostVote.location, votedTo: hostVote.votedTo, userId: 'h' };
  expectBack(await host.next('reconnectionData', { timeout: 30000 }), 'h', [hostAns]);
  expectBack(await b.next('reconnectionData', { timeout: 30000 }), 'b', [hostAns]);

  // Everyone who is back has voted, but a's seat came through the restart: it is waited for.
  const bVote = vote(pick(0));
  b.emit('answer', bVote);
  await host.next('votesCasted', { where: (v) => v.userId === 'b' });
  await b.sync();
  await host.sync();
  assert.equal(host.unread('result').length, 0, 'a is still awaited');

  a.close();
  a = keep(await connectPlayer(server, 'a'));
  a.emit('rejoinBattle');
  expectBack(await a.next('reconnectionData'), 'a', [hostAns, { location: bVote.location, votedTo: bVote.votedTo, userId: 'b' }]);
  a.emit('answer', vote(pick(1)));
  const result = await host.next('result');
  assert.equal(result.totalVotes, 3);
  assert.ok(result.users.some((u) => u.votes.some((v) => v.userId === 'h' && JSON.stringify(v.location) === JSON.stringify(hostVote.location))));

  // The rest of the game plays on to its awards.
  host.emit('changeQuestion');
  q = await host.next('question');
  for (const p of players()) p.emit('answer', vote(pick(0)));
  await host.next('result');
  host.emit('changeQuestion');
  const awards = await a.next('battleComplete');
  assert.ok(awards.length >= 1);
});

test('after a restart a lobby survives, and a player with no seat gets 404', { timeout: 60000 }, async (t) => {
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

// Votes from bots and the host keep the journal moving while snapshots come every few
// changes; a kill -9 at an arbitrary moment must lose no vote the host was told about.
test('announced votes survive a kill at any moment while snapshots are being written', { timeout: 120000 }, async (t) => {
  for (const flags of [[], ['--fsync']]) {
    const keep = cleanup(t);
    const server = keep(await startServer(['--bots', '4', '--min-players', '3', '--questions', '30', '--time-limit', '60000',
      '--bot-vote-delay', '300', '--snapshot-every', '1', ...flags]));
    const host = keep(await connectPlayer(server, 'h', { reconnect: true }));
    const pin = await createRoom(host);
    for (let i = 0; i < 4; i++) await host.next('onPlayerJoined');
    host.emit('startBattle');
    let q;
    const rounds = 3 + Math.floor(Math.random() * 4);
    for (let n = 0; n < rounds; n++) {
      q = await host.next('question');
      const to = q.type === 3 ? q.players[0] : `bot_${pin}_1`;
      host.emit('answer', { queNo: String(q.queNo), votedTo: to, location: q.type === 3 ? { x: 1, y: 1 } : null });
      if (n < rounds - 1) {
        await host.next('result');
        host.takeAll('votesCasted');
        host.emit('changeQuestion');
      }
    }
    // Kill while the bots' votes for the last question are arriving.
    await host.next('votesCasted', { where: (v) => v.userId === 'h' });
    await new Promise((r) => setTimeout(r, Math.random() * 300));
    await server.kill('SIGKILL');
    const announced = host.takeAll('votesCasted').concat([{ userId: 'h' }]);
    await server.start();
    const back = await host.next('reconnectionData', { timeout: 30000 });
    const label = `${flags.join(' ') || 'default'}: question ${q.queNo}`;
    if (!back.isResultShown) assert.equal(back.que.queNo, q.queNo, label);
    const kept = new Set(back.ans.map((v) => v.userId));
    for (const v of announced) assert.ok(kept.has(v.userId), `${label}: the vote of ${v.userId} was announced and kept`);
    host.close();
    await server.kill();
  }
});
