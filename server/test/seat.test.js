'use strict';
// Seat secrets: a seat taken with a secret in the handshake auth is bound to it; any other
// connection with that player id is refused with error packet 409 and let go.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const WebSocket = require('ws');
const { startServer, Player, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

const MINE = 'mine-0123456789abcdefghij';
const THEIRS = 'theirs-0123456789abcdefgh';

// A connection that the server refuses after the connect: the error packet, and no game.
async function refused(server, id, options) {
  const p = new Player(server, id, options);
  const err = await p.next('errorPacket');
  assert.equal(p.unread('connectData').length, 0, 'nothing of the game reaches it');
  p.close();
  return err;
}

// The same on the wire: 40{sid}, then 44{"code":…}, then the DISCONNECT 41 so a client stops.
async function refusedFrames(server, id, auth) {
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/socket.io/?EIO=4&transport=websocket&user_id=${id}`);
  const frames = [];
  try {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`frames so far: ${JSON.stringify(frames)}`)), 15000);
      ws.on('message', (data) => {
        const f = data.toString();
        frames.push(f);
        if (f.startsWith('0{')) ws.send(`40${JSON.stringify(auth)}`);
        if (f === '41') { clearTimeout(timer); resolve(); }
      });
      ws.on('error', reject);
    });
  } finally {
    ws.terminate();
  }
  return frames.slice(1);
}

test('a bound seat refuses another secret and none, and the holder plays on', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h', { seat: MINE }));
  const a = keep(await connectPlayer(server, 'a'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);

  for (const [label, options] of [
    ['another secret', { seat: THEIRS }],
    ['no secret', {}],
    ['an empty auth seat', { seat: null }],
  ]) {
    const err = await refused(server, 'h', options);
    assert.equal(err.code, 409, label);
    assert.equal(typeof err.message, 'string', label);
  }
  const frames = await refusedFrames(server, 'h', { seat: THEIRS });
  assert.equal(frames.length, 3, JSON.stringify(frames));
  assert.match(frames[0], /^40\{"sid":/);
  assert.match(frames[1], /^44\{"code":409,"message":"[^"]+"\}$/);
  assert.equal(frames[2], '41');
  // The holder was never pushed out and still has the host's rights.
  assert.equal(host.unread('disconnect').length, 0);
  host.emit('startBattle');
  assert.equal((await a.next('startBattle')).owner, 'h');
  assert.ok(!server.log.some((l) => l.includes(MINE) || l.includes(THEIRS)), 'no secret in the log');
});

test('the right secret rejoins after a drop and after a restart; the hash is journaled, not the secret', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  let a = keep(await connectPlayer(server, 'a', { seat: MINE }));
  const pin = await createRoom(host);
  await joinRoom(a, pin);

  a.close();
  a = keep(await connectPlayer(server, 'a', { seat: MINE }));
  assert.equal((await a.sync()).count, 2, 'back in the lobby');

  await server.restart();
  assert.equal((await refused(server, 'a', { seat: THEIRS })).code, 409, 'the binding survived the restart');
  a.close();
  a = keep(await connectPlayer(server, 'a', { seat: MINE }));
  assert.equal((await a.sync()).count, 2);

  const stored = ['state.json', 'journal.jsonl'].map((f) => {
    const file = path.join(server.dataDir, f);
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
  }).join('\n');
  assert.ok(!stored.includes(MINE), 'the secret itself is not stored');
  assert.match(stored, /"seatHash":"[0-9a-f]{64}"/);
});

test('a seat taken without a secret keeps the old rule: the newest connection takes over', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  for (const options of [{}, { seat: THEIRS }]) {
    const other = keep(await connectPlayer(server, 'h', options));
    assert.equal((await other.sync()).count, 2, 'the newer connection speaks for the seat');
  }
});

test('--require-seat-secret refuses connections without one (401) and lets the others play', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--require-seat-secret']));
  assert.equal((await refused(server, 'x', {})).code, 401);
  const host = keep(await connectPlayer(server, 'h', { seat: MINE }));
  const pin = await createRoom(host);
  const a = keep(await connectPlayer(server, 'a', { seat: THEIRS }));
  assert.equal((await joinRoom(a, pin)).count, 2);
  // A malformed secret is refused at the handshake.
  const bad = new Player(server, 'y', { seat: 'short' });
  t.after(() => bad.close());
  assert.match((await bad.next('connect_error')).message, /seat secret/);
});
