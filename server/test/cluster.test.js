'use strict';
// Several server nodes on one real Redis behind a small front door: a room's players spread
// over the nodes, the owner killed mid-question, Redis itself restarted.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup, tempDir } = require('../test_support/helpers');
const { startRedis } = require('../test_support/redis');
const { startFrontDoor } = require('../test_support/frontdoor');


async function cluster(t, count, extra = []) {
  const keep = cleanup(t);
  const redis = keep(await startRedis());
  const uploads = tempDir();
  const nodes = [];
  for (let i = 0; i < count; i++) {
    nodes.push(keep(await startServer(['--redis', redis.url, '--lease', '1500', '--uploads-dir', uploads, ...extra])));
  }
  const door = keep(await startFrontDoor(nodes));
  if (process.env.WHOVOTE_DUMP) t.after(() => { for (const [i, n] of nodes.entries()) require('node:fs').writeFileSync(`/tmp/i18-node${i}.log`, n.log.join('\n')); });
  return { keep, redis, nodes, door };
}

// Connects through the front door to node `i` (the door hands connections out in turn).
async function playerOn(c, i, id, options = { reconnect: true }) {
  c.door.next = i;
  return c.keep(await connectPlayer(c.door, id, options));
}

function answerFor(q, id, ids) {
  const votedTo = q.type === 3 ? q.players[0] : ids.find((x) => x !== id);
  return { queNo: String(q.queNo), votedTo, location: q.type === 3 ? { x: 4, y: -3 } : null };
}

test('players of one room on three nodes play a whole game; pictures are served by every node', { timeout: 120000 }, async (t) => {
  const c = await cluster(t, 3, ['--min-players', '3', '--questions', '3']);
  const host = await playerOn(c, 0, 'h');
  const a = await playerOn(c, 1, 'a');
  const b = await playerOn(c, 2, 'b');
  const players = [host, a, b];
  const ids = ['h', 'a', 'b'];
  const pin = await createRoom(host);
  assert.equal((await joinRoom(a, pin.toLowerCase())).count, 2);
  assert.deepEqual(await host.next('onPlayerJoined'), { id: 'a', name: 'a', profile: 'http://127.0.0.1:9/avatars/a.png' });
  const joined = await joinRoom(b, pin);
  assert.deepEqual(Object.keys(joined.users), ['h', 'a', 'b']);
  host.emit('startBattle');
  for (const p of players) assert.equal((await p.next('startBattle')).owner, 'h');

  const types = new Set();
  for (let n = 1; n <= 3; n++) {
    const qs = [];
    for (const p of players) qs.push(await p.next('question'));
    for (const q of qs) assert.deepEqual(q, qs[0], 'everyone on every node gets the same question');
    types.add(qs[0].type);
    for (const [i, p] of players.entries()) p.emit('answer', answerFor(qs[0], ids[i], ids));
    const results = [];
    for (const p of players) {
      const echoes = [];
      for (let k = 0; k < 3; k++) echoes.push((await p.next('votesCasted')).userId);
      assert.deepEqual(echoes.sort(), ['a', 'b', 'h']);
      results.push(await p.next('result'));
    }
    for (const r of results) assert.deepEqual(r, results[0]);
    assert.equal(results[0].totalVotes, 3);
    host.emit('changeQuestion');
  }
  assert.deepEqual([...types].sort(), [1, 2, 3]);
  const awards = [];
  for (const p of players) awards.push(await p.next('battleComplete'));
  for (const x of awards) assert.deepEqual(x, awards[0], 'the same podium on every node');

  // The finished room keeps its awards for the grace period: a rejoin from another node gets
  // the same podium, and seats move on to a new room.
  b.emit('rejoinBattle');
  assert.deepEqual(await b.next('battleComplete'), awards[0]);
  const again = await createRoom(a);
  assert.equal((await joinRoom(host, again)).count, 2);
  assert.equal((await host.sync()).count, 2, 'the host of before is seated in the new room, owned by another node');

  // A picture stored through one node is served by the others.
  const form = new FormData();
  const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201ffa65c0a3a0000000049454e44ae426082', 'hex');
  form.append('image', '/x.png');
  form.append('device_id', 'd1');
  form.append('image', new Blob([png], { type: 'image/png' }), 'x.png');
  const up = await (await fetch(`${c.nodes[0].url}/api/v1/upload_image`, { method: 'POST', body: form })).json();
  assert.equal(up.status, 200);
  const name = up.data.split('/').pop();
  const got = await fetch(`${c.nodes[2].url}/uploads/${name}`);
  assert.equal(got.status, 200);
  assert.deepEqual(Buffer.from(await got.arrayBuffer()), png);
});

test('the owner node killed mid-question: another takes the room over, no vote lost, everyone back in the question', { timeout: 120000 }, async (t) => {
  const c = await cluster(t, 3, ['--min-players', '3', '--questions', '3', '--time-limit', '60000']);
  const host = await playerOn(c, 0, 'h'); // the room is made, and owned, by node 0
  const a = await playerOn(c, 1, 'a');
  const b = await playerOn(c, 0, 'b'); // on the owner too: loses its connection with it
  const players = [host, a, b];
  const ids = ['h', 'a', 'b'];
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);
  host.emit('startBattle');
  let q;
  for (const p of players) q = await p.next('question');
  const va = answerFor(q, 'a', ids);
  a.emit('answer', va);
  for (const p of players) await p.next('votesCasted', { where: (v) => v.userId === 'a' });

  await c.nodes[0].kill('SIGKILL');
  const backs = [];
  for (const p of players) backs.push(await p.next('reconnectionData', { timeout: 30000 }));
  for (const back of backs) {
    assert.equal(back.isResultShown, false);
    assert.equal(back.host, 'h');
    assert.deepEqual(back.que, q, 'the same question, the same start');
    assert.deepEqual(back.ans, [{ location: va.location, votedTo: va.votedTo, userId: 'a' }], 'the vote announced before the kill');
  }
  assert.ok(c.nodes.slice(1).some((n) => n.logHas(new RegExp(`took over room ${pin}`))));

  host.emit('answer', answerFor(q, 'h', ids));
  b.emit('answer', answerFor(q, 'b', ids));
  for (const p of players) assert.equal((await p.next('result')).totalVotes, 3);
  host.emit('changeQuestion');
  for (let n = 2; n <= 3; n++) {
    for (const p of players) q = await p.next('question');
    for (const [i, p] of players.entries()) p.emit('answer', answerFor(q, ids[i], ids));
    await host.next('result');
    host.emit('changeQuestion');
  }
  const awards = [];
  for (const p of players) awards.push(await p.next('battleComplete'));
  for (const x of awards) assert.deepEqual(x, awards[0]);
});

test('a Redis restart mid-question is survived: the game waits for it and goes on', { timeout: 120000 }, async (t) => {
  const c = await cluster(t, 2, ['--min-players', '2', '--questions', '2', '--time-limit', '60000']);
  const host = await playerOn(c, 0, 'h');
  const a = await playerOn(c, 1, 'a');
  const ids = ['h', 'a'];
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  host.emit('startBattle');
  let q = await host.next('question');
  await a.next('question');
  host.emit('answer', answerFor(q, 'h', ids));
  await a.next('votesCasted');

  await c.redis.kill('SIGKILL');
  await c.redis.start(); // same port, same append-only file
  a.emit('answer', answerFor(q, 'a', ids));
  const result = await host.next('result', { timeout: 30000 });
  assert.equal(result.totalVotes, 2, 'the vote from before the restart is still there');
  assert.ok(c.nodes.some((n) => n.logHas(/redis \(.*\): (connection lost|.*changes wait)/)), 'the outage is in the log');
  host.emit('changeQuestion');
  q = await a.next('question');
  for (const [i, p] of [host, a].entries()) p.emit('answer', answerFor(q, ids[i], ids));
  await host.next('result');
  host.emit('changeQuestion');
  assert.ok(Array.isArray(await a.next('battleComplete')));
});
