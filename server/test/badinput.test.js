'use strict';
// Malformed and out-of-place input: a log line, no effect, the server and the room carry on.

const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup } = require('../test_support/helpers');

test('a table of malformed payloads leaves the server running and the room as it was', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--time-limit', '60000', '--max-message', '16384']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  host.emit('startBattle');
  const q = await host.next('question');
  await a.next('question');
  const good = q.type === 3
    ? { queNo: '1', votedTo: q.players[0], location: { x: 1, y: 2 } }
    : { queNo: '1', votedTo: 'h', location: null };
  host.emit('answer', good);
  await host.next('votesCasted');
  const before = await host.sync();

  const other = q.type === 3 ? q.players[1] : 'a';
  // [who sends, event, payload]
  const cases = [
    ['a', 'createBattle', undefined],
    ['a', 'createBattle', 'just text'],
    ['a', 'createBattle', { name: 5, profile: '', lang: 'en', level: 'mild', theme: 'friends' }],
    ['a', 'createBattle', { name: 'x', profile: '', lang: 'en', level: ['mild'], theme: 'friends' }],
    ['a', 'joinBattle', null],
    ['a', 'joinBattle', [1, 2, 3]],
    ['a', 'joinBattle', { name: 'x', profile: '', room_code: 123456, lang: 'en' }],
    ['a', 'joinBattle', { name: 'x', profile: { url: 'x' }, room_code: pin, lang: 'en' }],
    ['a', 'answer', undefined],
    ['a', 'answer', 'garbage'],
    ['a', 'answer', { queNo: 1, votedTo: other, location: null }], // queNo must be text
    ['a', 'answer', { queNo: '1 ', votedTo: other, location: null }],
    ['a', 'answer', { queNo: '1', votedTo: 42, location: null }],
    ['a', 'answer', { queNo: '1', votedTo: 'not_in_room', location: null }],
    ['a', 'answer', { queNo: '1', votedTo: other }], // location missing
    ['a', 'answer', { queNo: '1', votedTo: other, location: { x: '1', y: 2 } }],
    ['a', 'answer', { queNo: '1', votedTo: other, location: [1, 2] }],
    ['a', 'answer', { queNo: '1', votedTo: other, location: { x: 1 } }],
    ['a', 'answer', { queNo: '1', votedTo: other, location: { x: 1e300, y: 0 } }],
    ['a', 'answer', { queNo: '99999999999', votedTo: other, location: null }],
    ['a', 'changeQuestion', undefined], // not the host
    ['h', 'changeQuestion', { extra: true }], // no result yet
    ['h', 'startBattle', undefined], // already running
    ['a', 'startBattle', 'now'],
    ['a', 'noSuchEvent', { x: 1 }],
    ['a', 'constructor', {}],
    ['a', '__proto__', {}],
    ['a', 'hasOwnProperty', 'answer'],
    ['a', 'leaveBattle ', undefined], // a near miss of a real event name
    // A key named __proto__ must stay a plain key, never the prototype.
    ['a', 'answer', { queNo: '1', location: null, ['__proto__']: { votedTo: other, polluted: true } }],
  ];
  const players = { h: host, a };
  for (const [who, event, payload] of cases) {
    players[who].emit(event, payload);
  }
  // Big, but under the socket limit: a name this long is cut, not stored whole.
  a.emit('joinBattle', { name: 'n'.repeat(5000), profile: '', room_code: 'nope00', lang: 'en' });
  await a.next('errorRoomNotFound');
  await host.sync();
  const after = await a.sync();
  assert.equal(host.unread('votesCasted').length, 0, 'no malformed vote was counted');
  assert.equal(host.unread('question').length + a.unread('question').length, 0);
  assert.equal(a.unread('createBattle').length + a.unread('errorPacket').length, 0);
  assert.deepEqual(after.que, before.que);
  assert.deepEqual(after.ans, before.ans);
  assert.equal(({}).polluted, undefined);
  assert.ok(server.alive);

  // Over the message limit: that connection is closed, the others stay.
  const big = keep(await connectPlayer(server, 'big'));
  big.emit('joinBattle', { name: 'x'.repeat(40000), profile: '', room_code: pin, lang: 'en' });
  await big.next('disconnect');

  // Broken Socket.IO packets on a raw WebSocket: the server drops that connection or ignores
  // the event (a numeric event name is valid Socket.IO); a rejoin after it shows which.
  for (const frame of ['42not json', '42[]', '42[1,2]', '4{', '49', '42["answer",{"queNo":"1"', '42[{"a":1}]']) {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}/socket.io/?EIO=4&transport=websocket&user_id=raw_1`);
    const outcome = await new Promise((resolve) => {
      ws.on('message', (d) => {
        const f = d.toString();
        if (f.startsWith('0{')) ws.send('40');
        if (f.startsWith('40{')) { ws.send(frame); ws.send('42["rejoinBattle"]'); }
        if (f.startsWith('44{"code":404')) { ws.terminate(); resolve('still open'); }
      });
      ws.on('close', () => resolve('closed'));
      ws.on('error', () => resolve('closed'));
    });
    assert.ok(['closed', 'still open'].includes(outcome), frame);
  }
  assert.ok(server.alive);

  // The room still plays: the other vote completes the question.
  a.emit('answer', { queNo: '1', votedTo: other, location: q.type === 3 ? { x: 0, y: 0 } : null });
  const result = await host.next('result');
  assert.equal(result.totalVotes, 2);
  assert.ok(server.logHas(/ignored answer: queNo is not decimal text/));
  assert.ok(server.logHas(/ignored answer: location is neither null nor \{x, y\}/));
  assert.ok(server.logHas(/ignored noSuchEvent: unknown event/));
  assert.ok(!server.logHas(/uncaught|failed:/), 'no handler threw');
});

test('names are cleaned and cut, and profile addresses must be web addresses', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const pin = await createRoom(host, { name: '  Ann\u0000\n ' });
  a.emit('joinBattle', { name: '😀'.repeat(60), profile: 'file:///etc/passwd', room_code: pin, lang: 'xx' });
  const joined = await a.next('joinBattle');
  assert.equal(joined.users.h.name, 'Ann');
  assert.equal([...joined.users.a.name].length, 40);
  assert.equal(joined.users.a.profile, '');
  const seen = await host.next('onPlayerJoined');
  assert.equal(seen.profile, '');
});
