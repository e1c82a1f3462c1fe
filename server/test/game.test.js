'use strict';
// A whole game and the room rules, against a real server process and official clients.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connectPlayer, createRoom, joinRoom, cleanup, Player } = require('../test_support/helpers');
const { BATTLE_PICTURES, botTapPoint } = require('../src/game');

const LANGS = ['da', 'de', 'en', 'es', 'fi', 'fr', 'it', 'nb', 'nl', 'pt', 'sv'];
const PIN = /^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}$/;

test('a bot\'s battle tap lands on the picture it votes for, wherever the dice fall', () => {
  for (const dice of [[0, 0], [1, 0], [1, 0.25], [1, 0.5], [1, 0.75], [0.5, 0.9]]) {
    for (const left of [true, false]) {
      const rolls = dice.slice();
      const p = botTapPoint(left, () => rolls.shift());
      const c = left ? BATTLE_PICTURES.left : BATTLE_PICTURES.right;
      assert.ok(Math.hypot(p.x - c.x, p.y - c.y) <= BATTLE_PICTURES.radius * 0.7 + 1, `${JSON.stringify(p)} off ${JSON.stringify(c)}`);
    }
  }
});

test('two players and two bots play every question type through to battleComplete', { timeout: 90000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--bots', '2', '--min-players', '3', '--questions', '3', '--time-limit', '8000',
    '--bot-names', 'Zoë 👨‍👩‍👧‍👦 | Wolfgang Wimmelmann']));
  const host = keep(await connectPlayer(server, 'host_1'));
  const guest = keep(await connectPlayer(server, 'guest_1'));

  const pin = await createRoom(host);
  assert.match(pin, PIN);
  const joined = await joinRoom(guest, pin.toLowerCase()); // PINs match whatever the case
  assert.ok(joined.users.host_1 && joined.users.guest_1, 'the joiner sees the host and itself');
  assert.equal(joined.count, Object.keys(joined.users).length);
  assert.deepEqual(await host.next('onPlayerJoined', { where: (p) => p.id === 'guest_1' }),
    { id: 'guest_1', name: 'guest_1', profile: 'http://127.0.0.1:9/avatars/guest_1.png' });

  // The bots arrive one by one in the host's lobby, with the names given and a picture.
  const bots = [];
  for (const name of ['Zoë 👨‍👩‍👧‍👦', 'Wolfgang Wimmelmann']) {
    const b = await host.next('onPlayerJoined', { where: (p) => p.id.startsWith('bot_') });
    assert.equal(b.name, name);
    assert.match(b.profile, new RegExp(`^${server.url}/avatars/bot-\\d+\\.png$`));
    bots.push(b.id);
  }
  const avatar = await fetch(`${server.url}/avatars/bot-0.png`);
  assert.equal(avatar.headers.get('content-type'), 'image/png');

  host.emit('startBattle');
  for (const p of [host, guest]) {
    const start = await p.next('startBattle');
    assert.equal(start.owner, 'host_1');
    assert.equal(start.totalQuestions, 3);
    assert.equal(start.count, 4);
    assert.equal(start.timeLimitPerQue, 8000);
    assert.deepEqual(Object.keys(start.users).sort(), ['guest_1', 'host_1', ...bots].sort());
  }

  const types = new Set();
  for (let n = 1; n <= 3; n++) {
    const q = await host.next('question');
    const qg = await guest.next('question');
    assert.deepEqual(qg, q, 'everyone gets the same question');
    assert.equal(q.queNo, n);
    assert.match(q.startedAt, /^\d{13}$/);
    assert.ok(Math.abs(Number(q.startedAt) - Date.now()) < 60000);
    assert.deepEqual(Object.keys(q.que).sort(), LANGS);
    for (const l of LANGS) assert.ok(q.que[l].trim().length > 0);
    types.add(q.type);
    let hostVote;
    let guestVote;
    if (q.type === 3) {
      assert.equal(q.players.length, 2);
      assert.notEqual(q.players[0], q.players[1]);
      hostVote = { queNo: String(n), votedTo: q.players[0], location: { x: -300.5, y: 12 } };
      guestVote = { queNo: String(n), votedTo: q.players[1], location: { x: 310, y: -40.25 } };
    } else {
      assert.deepEqual(q.players, []);
      hostVote = { queNo: String(n), votedTo: 'guest_1', location: null };
      guestVote = { queNo: String(n), votedTo: 'guest_1', location: null };
    }
    host.emit('answer', hostVote);
    guest.emit('answer', guestVote);

    const result = await guest.next('result');
    assert.deepEqual(await host.next('result'), result);
    // Every vote was announced to the whole room, the voter's own included, before the result.
    const casts = host.takeAll('votesCasted');
    assert.equal(casts.length, 4);
    assert.deepEqual(casts.find((c) => c.userId === 'host_1'), { location: hostVote.location, votedTo: hostVote.votedTo, userId: 'host_1' });
    assert.equal(guest.takeAll('votesCasted').length, 4);

    assert.equal(result.totalVotes, 4);
    assert.equal(result.users.reduce((s, u) => s + u.voteCount, 0), result.totalVotes);
    for (const u of result.users) assert.equal(u.votes.length, u.voteCount);
    if (q.type === 3) {
      assert.deepEqual(result.users.map((u) => u.id).sort(), q.players.slice().sort());
      for (const u of result.users) for (const v of u.votes) assert.equal(typeof v.location.x, 'number');
      // A bot taps on the picture of the one it votes for (the first drawn stands on the left).
      for (const u of result.users) {
        const c = u.id === q.players[0] ? BATTLE_PICTURES.left : BATTLE_PICTURES.right;
        for (const v of u.votes.filter((x) => x.userId.startsWith('bot_'))) {
          assert.ok(Math.hypot(v.location.x - c.x, v.location.y - c.y) <= BATTLE_PICTURES.radius,
            `bot tap ${JSON.stringify(v.location)} on the picture at ${JSON.stringify(c)}`);
        }
      }
    } else {
      assert.equal(result.users.length, 4);
      const g = result.users.find((u) => u.id === 'guest_1');
      assert.ok(g.votes.some((v) => v.userId === 'host_1' && v.location === null));
      assert.ok(g.voteCount >= 2);
    }
    const top = Math.max(...result.users.map((u) => u.voteCount));
    const atTop = result.users.filter((u) => u.voteCount === top);
    assert.equal(result.winner, atTop.length === 1 ? atTop[0].id : '');

    host.emit('changeQuestion');
  }
  assert.deepEqual([...types].sort(), [1, 2, 3], 'a game of three mixes all three types');

  const awards = await guest.next('battleComplete');
  assert.deepEqual(await host.next('battleComplete'), awards);
  assert.ok(awards.length >= 1 && awards.length <= 3);
  assert.deepEqual(awards.map((a) => a.position), awards.map((_, i) => i + 1));
  assert.equal(new Set(awards.map((a) => a.userId)).size, awards.length, 'one award per player');
  for (const a of awards) {
    assert.ok(['host_1', 'guest_1', ...bots].includes(a.userId));
    assert.ok(a.userVotes > 0 && a.userVotes <= a.totalVotes);
    assert.deepEqual(Object.keys(a.que).sort(), LANGS);
  }
  // The finished room keeps its awards for the grace period: a rejoin gets the same podium.
  guest.emit('rejoinBattle');
  assert.deepEqual(await guest.next('battleComplete'), awards);
});

test('joining: wrong PIN, full room and running game answer errorRoomNotFound', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--room-size', '3', '--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  const pin = await createRoom(host);

  const cases = [
    ['unknown PIN', () => (pin === 'ZZZZZZ' ? 'YYYYYY' : 'ZZZZZZ')],
    ['PIN too short', () => pin.slice(0, 5)],
  ];
  for (const [label, code] of cases) {
    const p = keep(await connectPlayer(server, `p_${label.replace(/\W/g, '_')}`));
    p.emit('joinBattle', { name: 'x', profile: '', room_code: code(), lang: 'en' });
    assert.equal(await p.next('errorRoomNotFound'), undefined, `${label}: no argument`);
  }

  const a = keep(await connectPlayer(server, 'a'));
  const b = keep(await connectPlayer(server, 'b'));
  await joinRoom(a, pin);
  await joinRoom(b, pin); // third seat: the room is now full
  const c = keep(await connectPlayer(server, 'c'));
  c.emit('joinBattle', { name: 'c', profile: '', room_code: pin, lang: 'en' });
  await c.next('errorRoomNotFound');

  b.emit('leaveBattle');
  await host.next('playerLeft', { where: (x) => x.leftUser === 'b' && x.isOwner === false });
  host.emit('startBattle');
  await host.next('question');
  c.emit('joinBattle', { name: 'c', profile: '', room_code: pin, lang: 'en' });
  await c.next('errorRoomNotFound');
  assert.equal(c.unread('joinBattle').length, 0);
});

test('only the host starts, and only with the minimum players', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '3']));
  const host = keep(await connectPlayer(server, 'h'));
  assert.equal(host.unread('connectData').length, 0); // taken by connectPlayer
  const pin = await createRoom(host);
  const a = keep(await connectPlayer(server, 'a'));
  await joinRoom(a, pin);

  host.emit('startBattle'); // two of three players
  await host.sync();
  const b = keep(await connectPlayer(server, 'b'));
  await joinRoom(b, pin);
  a.emit('startBattle'); // not the host
  await a.sync();
  await host.sync();
  assert.equal(host.unread('startBattle').length + a.unread('startBattle').length, 0);
  assert.ok(server.logHas(/ignored startBattle: only the host can start/));
  assert.ok(server.logHas(/ignored startBattle: 2 of 3 players/));

  host.emit('startBattle');
  assert.equal((await b.next('startBattle')).owner, 'h');
});

test('connectData carries the minimum players; a connection without user_id is refused', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '4']));
  const p = keep(new Player(server, 'someone'));
  await p.next('connect');
  assert.equal(await p.next('connectData'), 4);

  const anon = keep(new Player(server, null));
  const err = await anon.next('connect_error');
  assert.match(err.message, /user_id/);
  assert.equal(anon.unread('connect').length, 0);
});

test('duplicate, late, stray and out-of-pair votes are ignored', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2', '--questions', '3', '--time-limit', '60000']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  host.emit('startBattle');

  let sawBattle = false;
  for (let n = 1; n <= 3; n++) {
    const q = await host.next('question');
    const pair = q.type === 3 ? q.players : null;
    const vote = (to) => ({ queNo: String(q.queNo), votedTo: to, location: pair ? { x: 1, y: 2 } : null });
    if (pair) {
      sawBattle = true;
      // With two players the pair is both of them; anyone else, or no tap point, is refused.
      host.emit('answer', { queNo: String(n), votedTo: 'c', location: { x: 0, y: 0 } });
      host.emit('answer', { queNo: String(n), votedTo: pair[0], location: null });
      await host.sync();
      assert.equal(host.takeAll('votesCasted').length, 0);
    }
    host.emit('answer', vote(pair ? pair[0] : 'a'));
    host.emit('answer', vote(pair ? pair[1] : 'h')); // second vote of the same player
    host.emit('answer', { ...vote('a'), queNo: String(n + 1) }); // not the current question
    await host.sync();
    assert.equal(host.takeAll('votesCasted').length, 1);
    assert.equal(host.unread('result').length, 0, 'the result waits for the other player');

    a.emit('answer', vote(pair ? pair[1] : 'h'));
    const result = await host.next('result');
    assert.equal(result.totalVotes, 2);
    a.emit('answer', vote('h')); // after the result
    await a.sync();
    await host.sync();
    assert.equal(host.takeAll('votesCasted').length, 1, 'only the on-time vote of a');
    if (n < 3) host.emit('changeQuestion');
  }
  assert.ok(sawBattle, 'a game of three has a battle');
  assert.ok(server.logHas(/battle vote not for one of the pair/));
  assert.ok(server.logHas(/battle vote without a location/));
  assert.ok(server.logHas(/ignored answer: already voted/));
  assert.ok(server.logHas(/ignored answer: result already out/));
});

test('the host leaving closes the room; another player leaving does not', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--min-players', '2']));
  const host = keep(await connectPlayer(server, 'h'));
  const a = keep(await connectPlayer(server, 'a'));
  const b = keep(await connectPlayer(server, 'b'));
  const pin = await createRoom(host);
  await joinRoom(a, pin);
  await joinRoom(b, pin);

  b.emit('leaveBattle');
  assert.deepEqual(await a.next('playerLeft'), { leftUser: 'b', isOwner: false });
  assert.deepEqual(await host.next('playerLeft'), { leftUser: 'b', isOwner: false });
  assert.equal((await a.sync()).count, 2);

  host.emit('leaveBattle');
  assert.deepEqual(await a.next('playerLeft'), { leftUser: 'h', isOwner: true });
  a.emit('rejoinBattle');
  const err = await a.next('errorPacket');
  assert.equal(err.code, 404);
  assert.equal(typeof err.message, 'string');
  // The official client reports the type-4 packet as a connect error carrying the message.
  assert.equal((await a.next('connect_error')).message, err.message);
  // The PIN is free again for others: joining it finds nothing.
  const c = keep(await connectPlayer(server, 'c'));
  c.emit('joinBattle', { name: 'c', profile: '', room_code: pin, lang: 'en' });
  await c.next('errorRoomNotFound');
});

test('every level goes with every theme: each pair creates a room and plays', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const catalog = require('../content/catalog.json');
  const server = keep(await startServer(['--min-players', '1', '--questions', '2']));
  let n = 0;
  const played = new Set();
  for (const level of catalog.levels) {
    for (const theme of catalog.themes) {
      const host = keep(await connectPlayer(server, `h${n++}`));
      const pin = await createRoom(host, { level: level.id, theme: theme.id });
      assert.match(pin, PIN, `${level.id} × ${theme.id}`);
      assert.equal(host.unread('errorPacket').length, 0, `${level.id} × ${theme.id}`);
      if (theme.level !== level.id && !played.has(level.id)) {
        // A theme away from its own level has questions to play.
        played.add(level.id);
        host.emit('startBattle');
        await host.next('startBattle');
        const q = await host.next('question');
        assert.equal(typeof q.que.en, 'string', `${level.id} × ${theme.id}`);
      }
      host.close();
    }
  }
  assert.equal(played.size, catalog.levels.length);
  assert.ok(server.alive);
});

test('an unknown level or theme gets error packet 400 and no room', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const cases = [
    { level: 'mild', theme: 'no_such_theme' },
    { level: 'no_such_level', theme: 'friends' },
  ];
  for (const [i, c] of cases.entries()) {
    const p = keep(await connectPlayer(server, `p${i}`));
    p.emit('createBattle', { name: 'x', profile: '', lang: 'en', ...c });
    const err = await p.next('errorPacket');
    assert.equal(err.code, 400, JSON.stringify(c));
    assert.match(err.message, /level|theme/i);
    assert.equal(p.unread('createBattle').length, 0);
  }
  assert.ok(server.alive);
});
